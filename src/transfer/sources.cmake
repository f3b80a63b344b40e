# SPDX-License-Identifier: MIT
tarnix_core_sources(TransferFrames.cpp FileTransfer.cpp)
tarnix_client_sources(SFileClient.cpp SFileServer.cpp FileTransferController.cpp)
