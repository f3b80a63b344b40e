# SPDX-License-Identifier: MIT
tarnix_core_sources(WindowPosition.cpp)
tarnix_client_core_sources(ContactTreeModel.cpp)
tarnix_client_sources(ContactDelegate.cpp InfoTicker.cpp About.cpp Main.cpp Add.cpp
                      ContactWindows.cpp Info.cpp PhotoEdit.cpp CountryBox.cpp)
