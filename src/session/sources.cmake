# SPDX-License-Identifier: MIT
tarnix_client_sources(Res.cpp Startup.cpp)
