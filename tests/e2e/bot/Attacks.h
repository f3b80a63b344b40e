// SPDX-License-Identifier: MIT
// Hostile loads on a running tarnixd, one table for the end-to-end test and the benchmark,
// and the canary that measures what an ordinary pair of users sees meanwhile: alice writes
// to bob every 50 ms. Attackers connect from 127.0.0.2 (and up), the canary from 127.0.0.1,
// so caps per address hit the attackers only. The server runs with --seed-demo and
// AttackServerConfig().
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tarnix::testbot {

struct AttackTarget {
    std::uint16_t chat = 0, http = 0;
};

struct Attack {
    const char* name;
    // Runs until stop is set (or its work is done); returns false when it could not even
    // begin (setup failed), which is a test failure of its own.
    std::function<bool(const AttackTarget&, const std::atomic<bool>& stop)> run;
    // Set while the server is known not to hold against this attack yet: the test skips it
    // with this text, the benchmark still measures it.
    const char* openFault = nullptr;
};

const std::vector<Attack>& AttackTable();

// INI text for the server under attack: limits small enough that the attacks reach them
// within a second or two.
std::string AttackServerConfig();

struct CanaryResult {
    int sent = 0;
    int received = 0;
    std::vector<double> latencyMs;  // per received message, send to arrival
    std::string error;              // empty when alice and bob logged on
};

// alice (to bob) one message every 50 ms for the given time; bob confirms each with
// RRPrivMsg as the client does. A message not there within 5 s counts as lost.
CanaryResult RunCanary(std::uint16_t chatPort, std::chrono::milliseconds duration);

// A full HTTP request from the canary's address gets a status line back.
bool HttpAnswers(std::uint16_t httpPort);

}  // namespace tarnix::testbot
