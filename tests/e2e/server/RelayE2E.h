// SPDX-License-Identifier: MIT
// What the relay end-to-end tests share: tarnixd with the demo accounts and bots in its
// Lobby, payloads that say which they are, and tarnixd's resident memory.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bot/Bot.h"
#include "bot/ProcessInfo.h"
#include "bot/TarnixdProcess.h"
#include "protocol/commands/Commands.h"

namespace tarnix::testbot {

// Under AddressSanitizer freed memory waits in a quarantine, so tarnixd's resident size no
// longer says what it holds; memory bounds are measured in the plain build only.
constexpr bool ResidentSizeTellsMemory() {
#if defined(__SANITIZE_ADDRESS__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return false;
#else
    return true;
#endif
#else
    return true;
#endif
}

// A payload that says which it is: a sequence number, then bytes made from it.
inline std::string Numbered(std::uint32_t n, std::size_t size) {
    std::string p(size, '\0');
    for (std::size_t i = 0; i < size; ++i) p[i] = static_cast<char>((n * 131 + i * 7) & 0xFF);
    for (int b = 0; b < 4 && static_cast<std::size_t>(b) < size; ++b)
        p[static_cast<std::size_t>(b)] = static_cast<char>((n >> (8 * b)) & 0xFF);
    return p;
}
inline std::uint32_t NumberOf(std::string_view p) {
    std::uint32_t n = 0;
    for (int b = 0; b < 4; ++b)
        n |= static_cast<std::uint32_t>(static_cast<unsigned char>(p[static_cast<std::size_t>(b)]))
             << (8 * b);
    return n;
}

// The process's resident memory in bytes.
inline std::size_t ResidentBytes(pid_t pid) {
    return static_cast<std::size_t>(ResidentKb(pid)) * 1024;
}

// One stream through a relay, for StreamPastAStalledReader.
struct NumberedStream {
    std::function<bool(std::uint32_t)> send;                // sends payload n; false: failed
    std::function<std::vector<std::string>()> receive;      // the reader's, up to 100 ms
    std::function<std::uint32_t(std::string_view)> number;  // which payload this is
    std::function<std::string(std::uint32_t)> expected;     // payload n as it must arrive
};

// tarnixd with the demo accounts; bots log on and enter its Lobby.
class RelayTest : public ::testing::Test {
protected:
    static constexpr const char* kRoom = "Lobby";  // free voice
    static constexpr const char* kGroup = "General";

    void SetUp() override {
        TarnixdProcess::Options options;
        options.extraArgs = {"--seed-demo"};
        server_ = std::make_unique<TarnixdProcess>(options);
        ASSERT_TRUE(server_->Start()) << server_->Error();
    }

    std::unique_ptr<Bot> Online(const std::string& nick, bool enter = true) {
        auto bot = std::make_unique<Bot>();
        EXPECT_TRUE(bot->Connect(server_->ChatPort()));
        EXPECT_TRUE(bot->LoginOk(nick, nick + "123")) << nick;
        if (enter) {
            bot->Send(cmd::JoinRoom{bot->Nick(), kGroup, kRoom, "", "0", ""});
            EXPECT_TRUE(bot->WaitFor<cmd::SetVoiceType>()) << nick;
        }
        return bot;
    }

    // Sends count payloads while another member's connection never reads and one reader
    // takes what comes. tarnixd must hold at most 8 MiB more meanwhile, the reader must get
    // the last payload (a full queue loses its oldest, never the newest), and whatever it
    // gets must come whole and in order.
    void StreamPastAStalledReader(std::uint32_t count, const NumberedStream& stream) {
        const std::size_t before = ResidentBytes(server_->Pid());
        std::atomic<bool> done{false};
        std::atomic<std::size_t> peak{before};
        std::thread sampler([&] {
            while (!done) {
                peak = std::max(peak.load(), ResidentBytes(server_->Pid()));
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        std::vector<std::string> got;  // the reader thread's until it is joined
        std::atomic<std::int64_t> last{-1};
        std::thread reader([&] {
            while (!done)
                for (auto& p : stream.receive()) {
                    last = stream.number(p);
                    got.push_back(std::move(p));
                }
        });
        bool sentAll = true;
        for (std::uint32_t i = 0; i < count && sentAll; ++i) sentAll = stream.send(i);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (last != static_cast<std::int64_t>(count) - 1 &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        done = true;
        reader.join();
        sampler.join();

        EXPECT_TRUE(sentAll);
        std::printf(
            "tarnixd resident memory: %zu KiB before, %zu KiB at the peak; the reader got %zu "
            "of %u\n",
            before / 1024, peak.load() / 1024, got.size(), count);
        if (ResidentSizeTellsMemory()) {
            EXPECT_LT(peak.load() - before, std::size_t{8} << 20)
                << "before " << before << " peak " << peak.load();
        }
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(stream.number(got.back()), count - 1);
        for (std::size_t i = 0; i < got.size(); ++i) {
            const std::uint32_t n = stream.number(got[i]);
            EXPECT_EQ(got[i], stream.expected(n)) << i;
            if (i > 0) {
                EXPECT_LT(stream.number(got[i - 1]), n) << i;
            }
        }
    }

    std::unique_ptr<TarnixdProcess> server_;
};

}  // namespace tarnix::testbot
