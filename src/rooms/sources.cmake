# SPDX-License-Identifier: MIT
tarnix_core_sources(RoomDirectory.cpp RoomText.cpp MemberRow.cpp JoinBook.cpp RowTree.cpp)
# Widget-free (QtCore only): joins the client core with the room dispatch handlers.
tarnix_client_core_sources(MemberModel.cpp RoomRegistry.cpp Floor.cpp)
tarnix_client_sources(MemberDelegate.cpp TableGridModel.cpp Chat.cpp ChatFloor.cpp FloorWindows.cpp
                      List.cpp RoomDialog.cpp NewRoom.cpp EnterRoom.cpp InviteRoom.cpp
                      RoomWindows.cpp Banner.cpp PaintPad.cpp ChatPaint.cpp ChatVoice.cpp
                      ChatVideo.cpp ChatViewing.cpp)
