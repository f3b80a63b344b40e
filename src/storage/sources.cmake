# SPDX-License-Identifier: MIT
tarnix_core_sources(MemTable.cpp FileHelpers.cpp TableFile.cpp Settings.cpp Language.cpp
                    GifEncoder.cpp Jpeg.cpp)
tarnix_client_sources(JpegImage.cpp)
