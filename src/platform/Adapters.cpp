// SPDX-License-Identifier: MIT
#include "platform/Adapters.h"

#include <QFile>
#include <QNetworkInterface>

namespace tarnix {

// Joins Qt's interface list with the gateways parsed from /proc/net/route, matched by interface
// name. When that file cannot be opened, every adapter's gateway stays empty.
std::vector<AdapterInfo> CollectAdapters() {
    std::map<std::string, std::string> gateways;
    QFile route(QStringLiteral("/proc/net/route"));
    if (route.open(QIODevice::ReadOnly))
        gateways = ParseRouteGateways(route.readAll().toStdString());

    std::vector<AdapterInfo> out;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& nif : interfaces) {
        AdapterInfo a;
        const QString hw = nif.hardwareAddress();
        // Qt gives the address as colon-separated hex such as "00:1A:2B:3C:4D:5E". Removing the
        // colons and decoding yields the raw bytes that AdapterInfo::hardware holds.
        if (!hw.isEmpty())
            a.hardware = QByteArray::fromHex(hw.toLatin1().replace(':', "")).toStdString();
        const auto entries = nif.addressEntries();
        // Each IPv4 entry overwrites the previous one, so the last IPv4 address and its mask win;
        // IPv6 entries are skipped.
        for (const QNetworkAddressEntry& e : entries) {
            if (e.ip().protocol() != QAbstractSocket::IPv4Protocol) continue;
            a.ip = e.ip().toString().toStdString();
            a.mask = e.netmask().toString().toStdString();
        }
        auto gw = gateways.find(nif.name().toStdString());
        if (gw != gateways.end()) a.gateway = gw->second;
        out.push_back(std::move(a));
    }
    return out;
}

}  // namespace tarnix
