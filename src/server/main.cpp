// SPDX-License-Identifier: MIT
// tarnixd: prints one line with the bound ports, then serves until SIGINT or SIGTERM.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <unistd.h>

#include <asio/io_context.hpp>
#include <asio/signal_set.hpp>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "server/Config.h"
#include "server/Log.h"
#include "server/Server.h"
#include "server/store/sqlite/SqliteStore.h"

namespace {

// Thousands of sessions need thousands of descriptors; take what the hard limit allows.
void RaiseFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

std::filesystem::path ProgramFolder(const char* argv0) {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) self = std::filesystem::absolute(argv0, ec);
    return self.parent_path();
}

// One tarnixd per database: a second one would log the same users on twice. The lock
// lives in a file beside the database and goes with the process, however it ends.
bool LockDatabase(const std::filesystem::path& db, std::string& error) {
    const std::string path = db.string() + ".lock";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot create the lock file " + path;
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        error = "the database " + db.string() + " is in use by another tarnixd (lock file " + path +
                ")";
        return false;
    }
    return true;  // the descriptor stays open for the life of the process
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tarnix::server;
    ServerConfig config;
    const std::string error = ParseCommandLine(argc, argv, config);
    if (error == kHelpRequested) {
        std::cout << UsageText();
        return 0;
    }
    if (!error.empty()) {
        std::cerr << "tarnixd: " << error << "\n";
        return 2;
    }
    SetLogLevel(config.logLevel);
    if (config.wwwRoot.empty()) config.wwwRoot = ProgramFolder(argv[0]) / "www";
    RaiseFileLimit();
#if defined(__GLIBC__)
    // Large buffers (big frames, write batches) get pages of their own, which go back to
    // the system when freed, instead of a threshold that grows after each one.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif

    if (std::string lockError; !LockDatabase(config.dbPath, lockError)) {
        std::cerr << "tarnixd: " << lockError << "\n";
        return 1;
    }
    SqliteStore store(config.dbPath.string());
    if (!store.Open()) {
        std::cerr << "tarnixd: cannot open database " << config.dbPath << ": " << store.Error()
                  << "\n";
        return 1;
    }
    try {
        if (config.seedDemo && store.IsEmpty()) {
            if (!store.SeedDemo(config.pbkdf2Iterations)) {
                std::cerr << "tarnixd: cannot seed the demo data\n";
                return 1;
            }
            Log(LogLevel::Info, "seeded the demo accounts");
        }
    } catch (const StoreUnavailable& e) {
        std::cerr << "tarnixd: cannot seed the demo data: " << e.what() << "\n";
        return 1;
    }
    store.SetBusyTimeout(config.dbBusyTimeoutMs);

    asio::io_context io(1);
    Server server(io, config, store);
    const std::string startError = server.Start();
    if (!startError.empty()) {
        std::cerr << "tarnixd: " << startError << "\n";
        return 1;
    }
    asio::signal_set signals(io, SIGINT, SIGTERM);
    signals.async_wait([&](const std::error_code& ec, int) {
        if (ec) return;
        Log(LogLevel::Info, "stopping");
        server.Stop();
        io.stop();
    });
    std::printf("tarnixd listening chat=%u voice=%u video=%u http=%u\n", server.ChatPort(),
                server.VoicePort(), server.VideoPort(), server.HttpPort());
    std::fflush(stdout);
    io.run();
    return 0;
}
