# SPDX-License-Identifier: MIT
tarnix_client_core_sources(Data.cpp ComClient.cpp StartupFiles.cpp UiThread.cpp)
