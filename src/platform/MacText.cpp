// SPDX-License-Identifier: MIT
#include "platform/MacText.h"

#include <cstdint>
#include <sstream>

namespace tarnix {

std::string AdapterAddressText(std::string_view hardware) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned char b : hardware) {
        text += kHex[b >> 4];
        text += kHex[b & 15];
    }
    if (text.size() > 8 && text.substr(8) == "0000") return "0";
    return text;
}

std::string ComputeMacText(const std::vector<AdapterInfo>& adapters) {
    std::string chosen;
    std::string lastText;
    for (const AdapterInfo& a : adapters) {
        lastText = AdapterAddressText(a.hardware);
        if (!lastText.empty() && !a.ip.empty() && !a.mask.empty() && !a.gateway.empty())
            chosen = lastText;
    }
    if (chosen.empty() || lastText == "0") {
        for (const AdapterInfo& a : adapters) {
            std::string text = AdapterAddressText(a.hardware);
            if (!text.empty() && text != "0") chosen = text;
        }
    }
    return chosen == "0" ? std::string() : chosen;
}

std::map<std::string, std::string> ParseRouteGateways(std::string_view routeText) {
    std::map<std::string, std::string> out;
    std::istringstream in{std::string(routeText)};
    std::string line;
    std::getline(in, line);  // column titles
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string iface, dest, gw;
        if (!(fields >> iface >> dest >> gw)) continue;
        if (gw.size() != 8 || out.count(iface)) continue;
        std::uint32_t v = 0;
        bool ok = true;
        for (char c : gw) {
            int d = (c >= '0' && c <= '9')   ? c - '0'
                    : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                    : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                             : -1;
            if (d < 0) ok = false;
            v = (v << 4) | static_cast<std::uint32_t>(d < 0 ? 0 : d);
        }
        if (!ok || v == 0) continue;
        // The kernel prints the address in host (little-endian) byte order.
        out[iface] = std::to_string(v & 0xff) + '.' + std::to_string((v >> 8) & 0xff) + '.' +
                     std::to_string((v >> 16) & 0xff) + '.' + std::to_string(v >> 24);
    }
    return out;
}

}  // namespace tarnix
