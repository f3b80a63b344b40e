# SPDX-License-Identifier: MIT
tarnix_core_sources(TextConvert.cpp MessageFormat.cpp TransferFrames.cpp FileTransfer.cpp)
