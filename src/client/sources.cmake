# SPDX-License-Identifier: MIT
tarnix_client_sources(Data.cpp ComClient.cpp StartupFiles.cpp Windows.cpp)
