# SPDX-License-Identifier: MIT
tarnix_core_sources(WindowPosition.cpp)
tarnix_client_sources(ContactTreeModel.cpp ContactDelegate.cpp InfoTicker.cpp SkinSync.cpp About.cpp
                      Main.cpp Add.cpp)
