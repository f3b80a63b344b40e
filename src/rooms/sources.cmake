# SPDX-License-Identifier: MIT
tarnix_core_sources(RoomDirectory.cpp RoomText.cpp MemberRow.cpp)
