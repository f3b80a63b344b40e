// SPDX-License-Identifier: MIT
// The machine's network adapters, for the adapter address of the logon.
#pragma once

#include <vector>

#include "platform/MacText.h"

namespace tarnix {

// QNetworkInterface plus the gateways of /proc/net/route, in the system's list order.
std::vector<AdapterInfo> CollectAdapters();

}  // namespace tarnix
