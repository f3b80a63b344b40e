# SPDX-License-Identifier: MIT
tarnix_core_sources(TextConvert.cpp MessageFormat.cpp)
tarnix_client_core_sources(WireText.cpp)
tarnix_client_sources(HtmlView.cpp ImageQueue.cpp CodePageChoice.cpp ConversationView.cpp
                      MessageComposer.cpp Msg.cpp MessageWindows.cpp)
