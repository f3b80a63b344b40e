# SPDX-License-Identifier: MIT
tarnix_core_sources(MediaStream.cpp SpeexCodec.cpp)
# QtNetwork, no widgets: the client core.
tarnix_client_core_sources(MediaConnection.cpp)
