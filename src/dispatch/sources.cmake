# SPDX-License-Identifier: MIT
tarnix_client_core_sources(Dispatcher.cpp Logon.cpp KeepAlive.cpp Presence.cpp Contacts.cpp
                           Ticker.cpp Find.cpp Messages.cpp Rooms.cpp
                           Banners.cpp Floor.cpp Moderation.cpp Admin.cpp
                           Details.cpp History.cpp Video.cpp)
