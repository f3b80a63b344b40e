// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/MacText.h"
#include "platform/ProgramDirectory.h"

namespace tarnix::test {
namespace {

// Builds a byte string from small integers, one char per value, so test hardware addresses can be
// written as hex bytes.
std::string Hw(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s += static_cast<char>(b);
    return s;
}

TEST(MacTextTest, ChoosesTheAdapterAddress) {
    // Three six-byte addresses; zeroTail is the one whose text reads "0" (checked below), used to
    // push the choice into the second round.
    const std::string eth0 = Hw({0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e});
    const std::string wlan = Hw({0xa0, 0xb1, 0xc2, 0xd3, 0xe4, 0xf5});
    const std::string zeroTail = Hw({0x02, 0x42, 0xac, 0x11, 0x00, 0x00});
    struct Case {
        const char* name;
        std::vector<AdapterInfo> adapters;
        std::string expected;
    };
    // Each adapter is written as hardware address, IP, mask and gateway. The expectations fit two
    // rounds: the first takes the last adapter that has a gateway; when there is none, or its
    // address reads "0", the second takes the last adapter whose address is neither empty nor "0",
    // gateway or not. If both rounds fail the result is empty.
    const Case cases[] = {
        {"no adapters", {}, ""},
        {"loopback only", {{"", "127.0.0.1", "255.0.0.0", ""}}, ""},
        {"the last complete adapter wins",
         {{eth0, "10.0.0.2", "255.0.0.0", "10.0.0.1"},
          {wlan, "192.168.1.5", "255.255.255.0", "192.168.1.1"}},
         "A0B1C2D3E4F5"},
        {"an adapter without gateway is passed over in the first round",
         {{eth0, "10.0.0.2", "255.0.0.0", "10.0.0.1"}, {wlan, "192.168.1.5", "255.255.255.0", ""}},
         "001A2B3C4D5E"},
        {"the only adapter has no gateway: any address will do",
         {{"", "127.0.0.1", "255.0.0.0", ""}, {eth0, "10.0.0.2", "255.0.0.0", ""}},
         "001A2B3C4D5E"},
        {"a last adapter reading 0 sends the choice to the second round",
         {{eth0, "10.0.0.2", "255.0.0.0", "10.0.0.1"},
          {wlan, "1.2.3.4", "255.0.0.0", ""},
          {zeroTail, "172.17.0.2", "255.255.0.0", "172.17.0.1"}},
         "A0B1C2D3E4F5"},
        {"only zero-tailed addresses give nothing",
         {{zeroTail, "172.17.0.2", "255.255.0.0", "172.17.0.1"}},
         ""},
    };
    // The case name goes into the failure message so a failing row can be told apart.
    for (const Case& c : cases) EXPECT_EQ(ComputeMacText(c.adapters), c.expected) << c.name;
    // A whole six-byte address can read as just "0", and a single byte prints as two upper-case
    // hex digits.
    EXPECT_EQ(AdapterAddressText(zeroTail), "0");
    EXPECT_EQ(AdapterAddressText(Hw({0xff})), "FF");
}

// The gateway field is little-endian hex: 0101A8C0 read back to front is C0 A8 01 01, that is
// 192.168.1.1. Only that row yields an entry; rows whose gateway is 00000000 add nothing, and
// neither does the row whose gateway is not hex.
TEST(MacTextTest, GatewaysFromTheRouteTable) {
    const std::string route =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
        "eth0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
        "eth0\t0001A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n"
        "wlan0\t0000FEA9\t00000000\t0001\t0\t0\t1000\t0000FFFF\t0\t0\t0\n"
        "bad\t00000000\tZZZZZZZZ\t0003\n";
    const auto gw = ParseRouteGateways(route);
    ASSERT_EQ(gw.size(), 1u);
    EXPECT_EQ(gw.at("eth0"), "192.168.1.1");
    // Empty input gives an empty map, not a failure.
    EXPECT_TRUE(ParseRouteGateways("").empty());
}

TEST(ProgramDirectoryTest, WritableFolderIsUsedElseAPerUserCopy) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString app = tmp.path() + QStringLiteral("/app");
    QDir().mkpath(app + QStringLiteral("/Data/Lang"));
    QFile lang(app + QStringLiteral("/Data/Lang/english.txt"));
    ASSERT_TRUE(lang.open(QIODevice::WriteOnly));
    lang.write("Hello\r\n");
    lang.close();

    // A writable program folder is used as it is, with a slash appended; the empty home argument
    // is not needed in that case.
    EXPECT_EQ(ResolveProgramDirectory(app, QString()), app + QLatin1Char('/'));

    // A folder the program cannot write in (here: one that cannot be created in).
    const QString readOnly = tmp.path() + QStringLiteral("/missing/app");
    const QString home = tmp.path() + QStringLiteral("/xdg");
    // When the folder cannot be written, the result is the given home path plus TarnixChat with a
    // trailing slash, even though that folder does not exist yet.
    EXPECT_EQ(ResolveProgramDirectory(readOnly, home), home + QStringLiteral("/TarnixChat/"));

    // Seeding copies the installed files and keeps what the user already has.
    const QString user = tmp.path() + QStringLiteral("/user");
    QDir().mkpath(user + QStringLiteral("/Data/Lang"));
    QFile own(user + QStringLiteral("/Data/Lang/english.txt"));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("Mine\r\n");
    own.close();
    // An empty file that only the installed copy has, to show that missing files are copied.
    QFile extra(app + QStringLiteral("/Data/addr.dat"));
    ASSERT_TRUE(extra.open(QIODevice::WriteOnly));
    extra.close();
    // Source first, target second; english.txt exists on both sides with different contents.
    SeedFolder(app, user);
    EXPECT_TRUE(QFile::exists(user + QStringLiteral("/Data/addr.dat")));
    QFile kept(user + QStringLiteral("/Data/Lang/english.txt"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The user's own english.txt is not overwritten by the installed one.
    EXPECT_EQ(kept.readAll(), QByteArray("Mine\r\n"));
}

}  // namespace
}  // namespace tarnix::test
