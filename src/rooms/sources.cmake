# SPDX-License-Identifier: MIT
tarnix_core_sources(RoomDirectory.cpp RoomText.cpp MemberRow.cpp)
# Widget-free (QtCore only): joins the client core with the room dispatch handlers.
tarnix_client_core_sources(MemberModel.cpp)
