// SPDX-License-Identifier: MIT
#include "server/LogonGuard.h"

#include <algorithm>

namespace tarnix::server {

namespace {
// Failures of made-up nicknames would otherwise grow the tables without end.
constexpr std::size_t kMaxEntries = 100000;
}  // namespace

std::chrono::milliseconds LogonGuard::Step(int failures) const {
    // With the defaults (3 free failures, 250 ms base, 5000 ms max): 3 failures gives 250 ms, 4
    // gives 500 ms, 5 gives 1000 ms, and 8 would give 8000 ms but is capped to 5000 ms.
    const int over = failures - settings_.freeFailures;
    if (over < 0) return std::chrono::milliseconds(0);
    auto step = settings_.base;
    // The doubling stops once the step reaches max, so a huge failure count cannot overflow the
    // duration.
    for (int i = 0; i < over && step < settings_.max; ++i) step *= 2;
    return std::min(step, settings_.max);
}

std::chrono::milliseconds LogonGuard::Reserve(Table& table, const std::string& key,
                                              Clock::time_point now) {
    auto it = table.find(key);
    // An unknown key costs no wait. A stale entry is erased and also costs none.
    if (it == table.end()) return std::chrono::milliseconds(0);
    Entry& e = it->second;
    if (now - e.last >= settings_.forget) {
        table.erase(it);
        return std::chrono::milliseconds(0);
    }
    const auto step = Step(e.failures);
    if (step.count() == 0) return step;
    // Each attempt takes the next free slot; none waits longer than the maximum.
    const Clock::time_point start = std::max(now, e.notBefore);
    e.notBefore = std::min(start + step, now + settings_.max);
    return std::chrono::duration_cast<std::chrono::milliseconds>(e.notBefore - now);
}

std::chrono::milliseconds LogonGuard::Attempt(const std::string& account,
                                              const std::string& address, Clock::time_point now) {
    // Both tables reserve a slot on every call, and the longer of the two waits is returned.
    return std::max(Reserve(accounts_, account, now), Reserve(addresses_, address, now));
}

void LogonGuard::Count(Table& table, const std::string& key, Clock::time_point now) {
    // When the table is full, stale entries are swept first. If it is still full, everything is
    // forgotten rather than letting it grow.
    if (table.size() >= kMaxEntries) {
        for (auto it = table.begin(); it != table.end();)
            it = now - it->second.last >= settings_.forget ? table.erase(it) : std::next(it);
        if (table.size() >= kMaxEntries) table.clear();
    }
    Entry& e = table[key];
    // A failure after the forget period starts again from one failure with no pending slot.
    if (e.failures > 0 && now - e.last >= settings_.forget) e = Entry{};
    ++e.failures;
    e.last = now;
}

void LogonGuard::Failed(const std::string& account, const std::string& address,
                        Clock::time_point now) {
    Count(accounts_, account, now);
    Count(addresses_, address, now);
}

// Only the account's entry is erased; the address keeps its count.
void LogonGuard::Succeeded(const std::string& account) { accounts_.erase(account); }

}  // namespace tarnix::server
