# SPDX-License-Identifier: MIT
tarnix_core_sources(MacText.cpp)
# The interface headers carry signals of their own, so moc needs to see them.
tarnix_client_core_sources(ServerConnection.h ServerConnection.cpp Adapters.cpp
                           ProgramDirectory.cpp)
tarnix_client_sources(GlobalHotkey.h QtDialogs.cpp EffectSoundPlayer.cpp SystemTray.cpp)
# One of these two joins the client; src/app picks it.
set(TARNIX_HOTKEY_X11_SOURCE ${CMAKE_CURRENT_LIST_DIR}/GlobalHotkey_x11.cpp)
set(TARNIX_HOTKEY_NONE_SOURCE ${CMAKE_CURRENT_LIST_DIR}/GlobalHotkey_none.cpp)
# The active window's picture for the favorites' capture; src/app picks one of these two.
set(TARNIX_ACTIVE_WINDOW_X11_SOURCE ${CMAKE_CURRENT_LIST_DIR}/ActiveWindow_x11.cpp)
set(TARNIX_ACTIVE_WINDOW_NONE_SOURCE ${CMAKE_CURRENT_LIST_DIR}/ActiveWindow_none.cpp)
