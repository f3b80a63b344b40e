# SPDX-License-Identifier: MIT
tarnix_core_sources(PcmBlocks.cpp EchoEffect.cpp ReverbIni.cpp Spectrum.cpp)
