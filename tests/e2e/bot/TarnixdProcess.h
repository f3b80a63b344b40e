// SPDX-License-Identifier: MIT
// Starts a real tarnixd on ephemeral loopback ports in its own temporary folder, reads the
// ports from its listening line and stops it with SIGTERM.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tarnix::testbot {

struct ServerPorts {
    std::uint16_t chat = 0, voice = 0, video = 0, http = 0;
};

class TarnixdProcess {
public:
    struct Options {
        // INI text appended to the test defaults (DefaultTestConfig), so it can override them.
        std::string config;
        // Further arguments, for example "--seed-demo" or "--www", "DIR".
        std::vector<std::string> extraArgs;
        // Default: $TARNIXD_BINARY, else the tarnixd built with the tests.
        std::filesystem::path binary;
        // Default: a fresh folder under the system temp folder, removed by the destructor.
        std::filesystem::path dir;
    };

    TarnixdProcess();
    explicit TarnixdProcess(Options options);
    ~TarnixdProcess();
    TarnixdProcess(const TarnixdProcess&) = delete;
    TarnixdProcess& operator=(const TarnixdProcess&) = delete;

    // Starts the server and waits for its listening line. False with Error() on failure.
    bool Start(std::chrono::milliseconds timeout = std::chrono::seconds(15));
    // SIGTERM, then waits for the exit. Returns the exit code, 128+signal when killed by a
    // signal, -1 when it was not running. After the timeout it is killed with SIGKILL.
    int Stop(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    bool Running();

    pid_t Pid() const { return pid_; }
    const ServerPorts& Ports() const { return ports_; }
    std::uint16_t ChatPort() const { return ports_.chat; }
    const std::filesystem::path& Dir() const { return dir_; }
    std::filesystem::path DbPath() const { return dir_ / "tarnixd.db"; }
    std::filesystem::path LogPath() const { return dir_ / "tarnixd.log"; }
    const std::string& Error() const { return error_; }
    // What the server wrote to standard error so far.
    std::string LogText() const;

    // A cheap password hash and a quiet log: test logons cost microseconds, not a
    // tenth of a second.
    static std::string DefaultTestConfig();
    static std::filesystem::path DefaultBinary();

private:
    Options options_;
    std::filesystem::path dir_;
    bool ownDir_ = false;
    pid_t pid_ = -1;
    int stdoutFd_ = -1;
    ServerPorts ports_;
    std::string error_;
};

}  // namespace tarnix::testbot
