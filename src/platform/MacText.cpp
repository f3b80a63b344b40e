// SPDX-License-Identifier: MIT
#include "platform/MacText.h"

#include <cstdint>
#include <optional>
#include <sstream>

#include "protocol/Ascii.h"

namespace tarnix {

// Example: the bytes 00 1A 2B 3C 00 00 give "001A2B3C0000", whose characters from the ninth on are
// "0000", so the result is "0". Empty hardware gives "".
std::string AdapterAddressText(std::string_view hardware) {
    std::string text = HexUpper(hardware);
    if (text.size() > 8 && text.substr(8) == "0000") return "0";
    return text;
}

std::string ComputeMacText(const std::vector<AdapterInfo>& adapters) {
    std::string chosen;
    std::string lastText;
    for (const AdapterInfo& a : adapters) {
        lastText = AdapterAddressText(a.hardware);
        // Later adapters overwrite chosen, so the last fully configured adapter wins.
        if (!lastText.empty() && !a.ip.empty() && !a.mask.empty() && !a.gateway.empty())
            chosen = lastText;
    }
    // After the first loop lastText holds the last adapter's text. When that is "0", the fallback
    // runs even if a configured adapter was found.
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
    // Each later line begins with the interface, destination and gateway fields, the gateway as
    // eight hex digits.
    std::getline(in, line);  // column titles
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string iface, dest, gw;
        if (!(fields >> iface >> dest >> gw)) continue;
        // Only the first usable gateway line per interface is kept.
        if (gw.size() != 8 || out.count(iface)) continue;
        const std::optional<std::uint32_t> gateway = ParseHex(gw);
        if (!gateway || *gateway == 0) continue;
        const std::uint32_t v = *gateway;
        // The kernel prints the address in host (little-endian) byte order.
        out[iface] = std::to_string(v & 0xff) + '.' + std::to_string((v >> 8) & 0xff) + '.' +
                     std::to_string((v >> 16) & 0xff) + '.' + std::to_string(v >> 24);
    }
    return out;
}

}  // namespace tarnix
