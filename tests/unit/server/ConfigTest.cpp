// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "server/Config.h"

namespace tarnix::server {
namespace {

// Section and key names match in any case, and spaces around '=' are trimmed, though not inside
// the value "Ab-9 x!". Lines starting ';' are skipped. An empty return means every line was
// accepted.
TEST(ConfigTest, IniOverridesDefaultsAndRejectsBadValues) {
    ServerConfig c;
    EXPECT_EQ(c.voiceQueuePackets, 16);
    EXPECT_EQ(c.mediaAccessCode, DefaultMediaAccessCode());
    EXPECT_EQ(
        ApplyIni("; comment\n[Server]\nKeepAlive_Interval_Ms = 250\n"
                 "[relay]\nvoice_host = media.example\nvoice_port=7000\nvoice_queue_packets=4\n"
                 "[media]\naccess_code = Ab-9 x!\n"
                 "[envelope]\noffset_min=5\noffset_max=9\n[security]\npbkdf2_iterations=10\n",
                 c),
        "");
    EXPECT_EQ(c.keepAliveIntervalMs, 250);
    EXPECT_EQ(c.voiceHost, "media.example");
    EXPECT_EQ(c.voiceAnnouncePort, 7000);
    EXPECT_EQ(c.voiceQueuePackets, 4);
    EXPECT_EQ(c.mediaAccessCode, "Ab-9 x!");
    EXPECT_EQ(c.envelope.offsetMin, 5);
    EXPECT_EQ(c.envelope.offsetMax, 9);
    EXPECT_EQ(c.pbkdf2Iterations, 10);

    // Each text is refused on a fresh config: a non-numeric interval, port 70000, a zero queue, a
    // short access code, a minimum above the maximum, an unclosed section and a line without '='.
    for (const char* bad :
         {"[server]\nkeepalive_interval_ms = soon\n", "[relay]\nvoice_port=70000\n",
          "[relay]\nvoice_queue_packets=0\n", "[media]\naccess_code=short\n",
          "[envelope]\noffset_min=50\noffset_max=10\n", "[server\n", "junk\n"}) {
        ServerConfig d;
        EXPECT_NE(ApplyIni(bad, d), "") << bad;
    }
}

}  // namespace
}  // namespace tarnix::server
