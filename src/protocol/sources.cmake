# SPDX-License-Identifier: MIT
tarnix_core_sources(
  pub.cpp
  Envelope.cpp
  FrameReassembler.cpp
  FindGrammar.cpp
  cipher/BlowfishCipher.cpp
)
