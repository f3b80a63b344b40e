# SPDX-License-Identifier: MIT
tarnix_core_sources(AdminRules.cpp)
tarnix_client_sources(Admin.cpp AdminWindows.cpp)
