# SPDX-License-Identifier: MIT
tarnix_core_sources(CamConfig.cpp VideoPayload.cpp)
# The capture control.
tarnix_client_sources(VCap.cpp)
