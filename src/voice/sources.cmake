# SPDX-License-Identifier: MIT
tarnix_core_sources(MediaStream.cpp SpeexCodec.cpp)
