# SPDX-License-Identifier: MIT
tarnix_core_sources(
  pub.cpp
  Envelope.cpp
  FrameReassembler.cpp
  cipher/BlowfishCipher.cpp
)
tarnix_client_sources(Data.cpp ComClient.cpp First.cpp Res.cpp StartupFiles.cpp Windows.cpp
                      Startup.cpp)
