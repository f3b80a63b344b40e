# SPDX-License-Identifier: MIT
tarnix_core_sources(
  pub.cpp
  Ascii.cpp
  Envelope.cpp
  KeyPool.cpp
  FrameReassembler.cpp
  FindGrammar.cpp
  cipher/BlowfishCipher.cpp
)
