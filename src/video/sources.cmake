# SPDX-License-Identifier: MIT
tarnix_core_sources(CamConfig.cpp VideoPayload.cpp VideoControl.cpp)
