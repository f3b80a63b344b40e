# SPDX-License-Identifier: MIT
tarnix_client_sources(First.cpp New.cpp LogonWindows.cpp)
