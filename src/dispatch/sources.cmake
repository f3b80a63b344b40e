# SPDX-License-Identifier: MIT
tarnix_client_sources(Dispatcher.cpp Logon.cpp KeepAlive.cpp Presence.cpp Contacts.cpp Ticker.cpp Messages.cpp)
