# SPDX-License-Identifier: MIT
tarnix_core_sources(TextConvert.cpp MessageFormat.cpp TransferFrames.cpp FileTransfer.cpp)
tarnix_client_sources(HtmlView.cpp ImageQueue.cpp SFileClient.cpp SFileServer.cpp Msg.cpp)
