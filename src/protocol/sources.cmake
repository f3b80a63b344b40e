# SPDX-License-Identifier: MIT
tarnix_core_sources(
  pub.cpp
  Ascii.cpp
  Envelope.cpp
  FrameReassembler.cpp
  FindGrammar.cpp
  cipher/BlowfishCipher.cpp
)
