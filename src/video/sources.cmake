# SPDX-License-Identifier: MIT
tarnix_core_sources(CamConfig.cpp VideoPayload.cpp VideoControl.cpp)
# The capture control and the camera windows; the video windows.
tarnix_client_sources(VCap.cpp opt.cpp GraphConfig.cpp Video.cpp VideoWindows.cpp)
