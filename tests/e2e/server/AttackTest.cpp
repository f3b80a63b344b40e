// SPDX-License-Identifier: MIT
// Each attack of the table runs against a fresh tarnixd while alice writes to bob every
// 50 ms: no canary message may be lost, and afterwards the server still serves a new
// logon and the web folder. How fast the canary was is the benchmark's business
// (bench/server_attack), not this test's.
#include <gtest/gtest.h>

#include <thread>

#include "bot/Attacks.h"
#include "bot/Bot.h"
#include "bot/TarnixdProcess.h"

namespace tarnix::testbot {
namespace {

class AttackTest : public ::testing::TestWithParam<Attack> {};

TEST_P(AttackTest, CanaryLosesNothingAndTheServerServesOn) {
    if (GetParam().openFault) GTEST_SKIP() << GetParam().openFault;
    TarnixdProcess::Options options;
    options.config = AttackServerConfig();
    options.extraArgs = {"--seed-demo"};
    TarnixdProcess server(options);
    ASSERT_TRUE(server.Start()) << server.Error();
    const AttackTarget target{server.Ports().chat, server.Ports().http};

    std::atomic<bool> stop{false};
    bool began = false;
    std::thread attacker([&] { began = GetParam().run(target, stop); });
    const CanaryResult canary = RunCanary(target.chat, std::chrono::milliseconds(2000));
    stop = true;
    attacker.join();

    EXPECT_TRUE(began) << "the attack could not be set up";
    ASSERT_EQ(canary.error, "") << server.LogText();
    EXPECT_GT(canary.sent, 10);
    EXPECT_EQ(canary.received, canary.sent);
    ASSERT_TRUE(server.Running());

    Bot fresh;
    ASSERT_TRUE(fresh.Connect(target.chat));
    EXPECT_TRUE(fresh.LoginOk("moderator", "moderator123"));
    fresh.Send(cmd::GetInfo{"alice"});
    EXPECT_TRUE(fresh.WaitFor<cmd::RGetInfo>());
    EXPECT_TRUE(HttpAnswers(target.http));
    EXPECT_EQ(server.Stop(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, AttackTest, ::testing::ValuesIn(AttackTable()),
                         [](const ::testing::TestParamInfo<Attack>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
}  // namespace tarnix::testbot
