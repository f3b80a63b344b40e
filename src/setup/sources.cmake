# SPDX-License-Identifier: MIT
tarnix_client_sources(Setup.cpp)
