# SPDX-License-Identifier: MIT
tarnix_client_sources(ContactTreeModel.cpp)
