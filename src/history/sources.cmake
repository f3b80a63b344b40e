# SPDX-License-Identifier: MIT
tarnix_core_sources(HistoryText.cpp)
tarnix_client_sources(History.cpp HistoryWindows.cpp)
