// SPDX-License-Identifier: MIT
// The wait after failed logons: growing per account and per address, capped, forgotten
// after a while, and never a lockout.
#include <gtest/gtest.h>

#include "server/LogonGuard.h"

namespace tarnix::server {
namespace {

using namespace std::chrono_literals;
using Clock = LogonGuard::Clock;

class LogonGuardTest : public ::testing::Test {
protected:
    LogonGuardTest() : guard_({.freeFailures = 3, .base = 250ms, .max = 5000ms, .forget = 60s}) {}

    // An attempt long after the previous wait, so only the failure count decides.
    std::chrono::milliseconds Later(const std::string& account, const std::string& address) {
        now_ += 10s;
        return guard_.Attempt(account, address, now_);
    }
    void Fail(const std::string& account, const std::string& address, int times = 1) {
        for (int i = 0; i < times; ++i) guard_.Failed(account, address, now_);
    }

    LogonGuard guard_;
    Clock::time_point now_ = Clock::time_point() + 1000h;
};

TEST_F(LogonGuardTest, WaitGrowsWithFailuresOnAnAccountOrFromAnAddressUpToTheMaximum) {
    // The same failures counted once by account (from ever new addresses) and once by
    // address (on ever new accounts): either way the wait grows alike.
    const std::chrono::milliseconds expected[] = {0ms,    0ms,    0ms,    250ms,  500ms,
                                                  1000ms, 2000ms, 4000ms, 5000ms, 5000ms};
    for (bool byAccount : {true, false}) {
        LogonGuard fresh({.freeFailures = 3, .base = 250ms, .max = 5000ms, .forget = 60s});
        guard_ = fresh;
        for (int failures = 0; failures < 10; ++failures) {
            const std::string n = std::to_string(failures);
            const std::string account = byAccount ? "alice" : "guess" + n;
            const std::string address = byAccount ? "10.0.0." + n : "127.0.0.2";
            EXPECT_EQ(Later(account, address), expected[failures])
                << (byAccount ? "account" : "address") << " after " << failures;
            Fail(account, address);
        }
        // Others are not slowed: another account from another address.
        EXPECT_EQ(Later("bob", "127.0.0.9"), 0ms);
    }
}

TEST_F(LogonGuardTest, AttemptsTogetherQueueUpButNoneWaitsLongerThanTheMaximum) {
    Fail("alice", "127.0.0.2", 5);  // a step of 1 s
    now_ += 10s;
    EXPECT_EQ(guard_.Attempt("alice", "127.0.0.3", now_), 1000ms);
    EXPECT_EQ(guard_.Attempt("alice", "127.0.0.4", now_), 2000ms);
    for (int i = 0; i < 5; ++i) guard_.Attempt("alice", "127.0.0.5", now_);
    EXPECT_EQ(guard_.Attempt("alice", "127.0.0.6", now_), 5000ms);
    // Once the reserved time has passed, the next attempt waits one step again.
    now_ += 5s;
    EXPECT_EQ(guard_.Attempt("alice", "127.0.0.7", now_), 1000ms);
}

TEST_F(LogonGuardTest, FailuresAreForgottenAfterTheForgetTime) {
    Fail("alice", "127.0.0.2", 6);
    now_ += 59s;
    EXPECT_GT(guard_.Attempt("alice", "127.0.0.2", now_), 0ms);
    now_ += 60s;  // the attempt above was no failure: the clock runs from the last one
    EXPECT_EQ(guard_.Attempt("alice", "127.0.0.2", now_), 0ms);
    // Counting starts again from nothing.
    Fail("alice", "127.0.0.2", 3);
    EXPECT_EQ(Later("alice", "127.0.0.2"), 250ms);
}

TEST_F(LogonGuardTest, SuccessEndsTheAccountsWaitButNotTheAddresss) {
    Fail("alice", "127.0.0.2", 4);
    guard_.Succeeded("alice");
    EXPECT_EQ(Later("alice", "127.0.0.3"), 0ms);
    EXPECT_EQ(Later("bob", "127.0.0.2"), 500ms);
}

}  // namespace
}  // namespace tarnix::server
