# SPDX-License-Identifier: MIT
tarnix_core_sources(CamConfig.cpp VideoPayload.cpp VideoControl.cpp)
tarnix_client_sources(Video.cpp VideoWindows.cpp)
