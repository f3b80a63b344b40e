# SPDX-License-Identifier: MIT
tarnix_client_core_sources(Session.cpp)
tarnix_client_sources(Res.cpp TrayIcon.cpp Features.cpp Startup.cpp)
