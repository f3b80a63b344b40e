// SPDX-License-Identifier: MIT
// The adapter address sent with every logon, chosen from the machine's network adapters.
// Pure: the Qt side (Adapters.h) collects the list.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tarnix {

struct AdapterInfo {
    std::string hardware;  // raw hardware address bytes
    std::string ip;        // last address of the adapter's list, dotted
    std::string mask;
    std::string gateway;  // first gateway, dotted; empty when none
};

// Upper-case hex of the hardware bytes; "0" when the characters from the ninth on are "0000".
std::string AdapterAddressText(std::string_view hardware);

// Prefers the last adapter with address, IP, mask and gateway; otherwise (or when the last
// adapter's text is "0") the last non-empty, non-"0" address text. "0" comes out empty.
std::string ComputeMacText(const std::vector<AdapterInfo>& adapters);

// First default or other gateway per interface from the text of /proc/net/route.
std::map<std::string, std::string> ParseRouteGateways(std::string_view routeText);

}  // namespace tarnix
