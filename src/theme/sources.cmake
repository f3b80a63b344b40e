# SPDX-License-Identifier: MIT
tarnix_core_sources(Theme.cpp)
tarnix_client_sources(SkinLibrary.cpp ThemedWindow.cpp FormStyle.cpp)
# The skin editor.
tarnix_client_sources(Skin.cpp)
# The look bitmaps are drawn by the client and, at build time, by assets/looks: one library
# for both, on Qt Gui alone.
if(TARNIX_BUILD_CLIENT)
  find_package(Qt6 REQUIRED COMPONENTS Gui)
  add_library(tarnix_look_painter STATIC ${CMAKE_CURRENT_LIST_DIR}/LookPainter.cpp)
  tarnix_target_defaults(tarnix_look_painter)
  target_link_libraries(tarnix_look_painter PUBLIC tarnix_core Qt6::Gui)
endif()
