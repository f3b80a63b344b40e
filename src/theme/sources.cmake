# SPDX-License-Identifier: MIT
tarnix_core_sources(Theme.cpp)
tarnix_client_sources(LookPainter.cpp SkinLibrary.cpp ThemedWindow.cpp)
