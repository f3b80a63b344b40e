# SPDX-License-Identifier: MIT
tarnix_core_sources(CamConfig.cpp VideoPayload.cpp)
# The capture control and the camera windows.
tarnix_client_sources(VCap.cpp opt.cpp GraphConfig.cpp)
