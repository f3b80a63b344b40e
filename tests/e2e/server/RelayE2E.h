// SPDX-License-Identifier: MIT
// What the relay end-to-end tests share: tarnixd with the demo accounts and bots in its
// Lobby, payloads that say which they are, and tarnixd's resident memory.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "bot/Bot.h"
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

    std::unique_ptr<TarnixdProcess> server_;
};

// The process's resident memory in bytes.
inline std::size_t ResidentBytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stoul(line.substr(6)) * 1024;
    return 0;
}

}  // namespace tarnix::testbot
