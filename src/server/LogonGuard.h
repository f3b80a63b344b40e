// SPDX-License-Identifier: MIT
// What slows password guessing: a growing wait for logons on an account, or from an
// address, that failed before. The wait is capped and failures are forgotten after a while,
// so an attacker can slow the owner of an account but never lock them out.
#pragma once

#include <chrono>
#include <string>
#include <unordered_map>

namespace tarnix::server {

struct LogonGuardSettings {
    int freeFailures = 3;
    std::chrono::milliseconds base{250};
    std::chrono::milliseconds max{5000};
    std::chrono::milliseconds forget{15 * 60 * 1000};
};

class LogonGuard {
public:
    using Clock = std::chrono::steady_clock;
    explicit LogonGuard(LogonGuardSettings settings) : settings_(settings) {}

    // How long an attempt on this account (folded nickname) from this address must wait
    // before its password is checked. Attempts that come in together queue up behind each
    // other, each at most the maximum wait from now.
    std::chrono::milliseconds Attempt(const std::string& account, const std::string& address,
                                      Clock::time_point now);
    void Failed(const std::string& account, const std::string& address, Clock::time_point now);
    // The right password ends the account's wait (not the address's: one good account
    // must not let its owner guess others freely).
    void Succeeded(const std::string& account);

private:
    struct Entry {
        int failures = 0;
        Clock::time_point last;
        Clock::time_point notBefore;
    };
    using Table = std::unordered_map<std::string, Entry>;
    std::chrono::milliseconds Reserve(Table& table, const std::string& key, Clock::time_point now);
    void Count(Table& table, const std::string& key, Clock::time_point now);
    std::chrono::milliseconds Step(int failures) const;

    LogonGuardSettings settings_;
    Table accounts_, addresses_;
};

}  // namespace tarnix::server
