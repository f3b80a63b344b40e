# SPDX-License-Identifier: MIT
# Favorites: the bookmark files (pure) and the window.
tarnix_core_sources(FavoritesFiles.cpp)
tarnix_client_sources(Favorites.cpp)
tarnix_core_sources(HistoryText.cpp)
tarnix_client_sources(History.cpp HistoryWindows.cpp)
