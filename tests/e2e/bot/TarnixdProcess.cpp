// SPDX-License-Identifier: MIT
#include "bot/TarnixdProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

namespace tarnix::testbot {

namespace {

using Clock = std::chrono::steady_clock;

std::filesystem::path MakeTempDir() {
    // mkdtemp replaces the XXXXXX in place, so the string holds the created folder's name on
    // success.
    std::string pattern = (std::filesystem::temp_directory_path() / "tarnixd-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

bool ParseListening(const std::string& line, ServerPorts& ports) {
    unsigned chat = 0, voice = 0, video = 0, http = 0;
    // All four values must be read; a line that matches only partly returns false and leaves ports
    // untouched.
    if (std::sscanf(line.c_str(), "tarnixd listening chat=%u voice=%u video=%u http=%u", &chat,
                    &voice, &video, &http) != 4)
        return false;
    ports = {static_cast<std::uint16_t>(chat), static_cast<std::uint16_t>(voice),
             static_cast<std::uint16_t>(video), static_cast<std::uint16_t>(http)};
    return true;
}

}  // namespace

TarnixdProcess::TarnixdProcess() : TarnixdProcess(Options{}) {}

TarnixdProcess::TarnixdProcess(Options options) : options_(std::move(options)) {}

TarnixdProcess::~TarnixdProcess() {
    // The server is stopped before its folder is removed. Only a folder made by Start is removed,
    // and setting TARNIX_KEEP_TEST_DIRS keeps it for inspection.
    Stop();
    if (ownDir_ && !dir_.empty() && !std::getenv("TARNIX_KEEP_TEST_DIRS")) {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
}

std::string TarnixdProcess::DefaultTestConfig() {
    return "[security]\npbkdf2_iterations = 1000\nhash_threads = 1\n"
           "[server]\nlog_level = info\n";
}

std::filesystem::path TarnixdProcess::DefaultBinary() {
    if (const char* env = std::getenv("TARNIXD_BINARY"); env && *env) return env;
#ifdef TARNIX_TARNIXD_PATH
    return TARNIX_TARNIXD_PATH;
#else
    return "tarnixd";
#endif
}

bool TarnixdProcess::Start(std::chrono::milliseconds timeout) {
    // Calling Start on a running server does nothing and reports success.
    if (pid_ > 0) return true;
    dir_ = options_.dir;
    if (dir_.empty()) {
        dir_ = MakeTempDir();
        ownDir_ = true;
        if (dir_.empty()) return error_ = "cannot make a temp folder", false;
    }
    // A folder given in the options need not exist yet.
    std::filesystem::create_directories(dir_);
    const std::filesystem::path config = dir_ / "tarnixd.ini";
    {
        std::ofstream out(config, std::ios::binary | std::ios::trunc);
        // The test defaults are written first, and the caller's INI text goes after them in the
        // same file.
        out << DefaultTestConfig() << "\n" << options_.config << "\n";
    }
    const std::filesystem::path binary =
        options_.binary.empty() ? DefaultBinary() : options_.binary;

    // Port 0 everywhere: the system picks free ones.
    std::vector<std::string> args = {binary.string(), "--bind", "127.0.0.1"};
    for (const char* port : {"--chat-port", "--voice-port", "--video-port", "--http-port"})
        args.insert(args.end(), {port, "0"});
    args.insert(args.end(), {"--db", DbPath().string(), "--config", config.string()});
    args.insert(args.end(), options_.extraArgs.begin(), options_.extraArgs.end());

    int out[2];
    // O_CLOEXEC keeps the pipe ends out of the server. dup2 below clears the flag on the copy, so
    // only stdout survives execv.
    if (pipe2(out, O_CLOEXEC) != 0) return error_ = "pipe failed", false;
    // Opened in the parent so the child's stderr can go straight to the log. If it fails to open,
    // the child keeps the test's stderr.
    const int logFd = open(LogPath().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    pid_ = fork();
    if (pid_ < 0) {
        close(out[0]);
        close(out[1]);
        if (logFd >= 0) close(logFd);
        return error_ = "fork failed", false;
    }
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
        if (logFd >= 0) dup2(logFd, STDERR_FILENO);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // stderr is the log file by now, so an exec failure appears in LogText; 127 is the exit
        // code.
        std::fprintf(stderr, "cannot run %s: %s\n", argv[0], std::strerror(errno));
        _exit(127);
    }
    // The parent must close its write end; otherwise read would never see end-of-file when the
    // child dies.
    close(out[1]);
    if (logFd >= 0) close(logFd);
    stdoutFd_ = out[0];

    std::string line;
    const auto deadline = Clock::now() + timeout;
    // Bytes pile up until the first newline, since one read may hold part of the line or more than
    // it.
    while (line.find('\n') == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            error_ = "tarnixd did not report its ports in time; log:\n" + LogText();
            Stop();
            return false;
        }
        pollfd p{stdoutFd_, POLLIN, 0};
        // A poll timeout just returns to the deadline check above.
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char buf[256];
        const ssize_t n = read(stdoutFd_, buf, sizeof buf);
        // End-of-file here means the child exited or closed stdout before reporting its ports.
        if (n <= 0) {
            error_ = "tarnixd ended before listening; log:\n" + LogText();
            Stop();
            return false;
        }
        line.append(buf, static_cast<std::size_t>(n));
    }
    // Only the first line is parsed, and its ports are written to ports_. Any output after it is
    // discarded.
    if (!ParseListening(line.substr(0, line.find('\n')), ports_)) {
        error_ = "unexpected first line from tarnixd: " + line;
        Stop();
        return false;
    }
    return true;
}

bool TarnixdProcess::Running() {
    if (pid_ <= 0) return false;
    int status = 0;
    // WNOHANG reaps a child that has already exited without blocking. After that, pid_ is -1 and
    // Stop returns -1.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
    }
    return true;
}

int TarnixdProcess::Stop(std::chrono::milliseconds timeout) {
    // -1 when never started or already reaped.
    if (pid_ <= 0) return -1;
    // A pidfd becomes readable when the process ends, so the wait needs no polling.
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    kill(pid_, SIGTERM);
    int status = 0;
    const auto deadline = Clock::now() + timeout;
    pid_t r = 0;
    while ((r = waitpid(pid_, &status, WNOHANG)) == 0 && Clock::now() < deadline) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (pidfd >= 0) {
            pollfd p{pidfd, POLLIN, 0};
            // At least 1 ms, so a sub-millisecond remainder does not turn into a zero-timeout poll
            // that spins.
            poll(&p, 1, static_cast<int>(std::max<long long>(1, left.count())));
        } else {
            usleep(5000);  // kernels without pidfd
        }
    }
    if (pidfd >= 0) close(pidfd);
    // r is still 0 only when the server outlived the timeout after SIGTERM; it is then killed and
    // reaped with a blocking wait.
    if (r == 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
    }
    pid_ = -1;
    if (stdoutFd_ >= 0) close(stdoutFd_), stdoutFd_ = -1;
    int code = -1;
    if (WIFEXITED(status)) code = WEXITSTATUS(status);
    // Shell convention: for example, SIGKILL (9) gives 137.
    if (WIFSIGNALED(status)) code = 128 + WTERMSIG(status);
    // Why a server ended badly is only in its log, which goes with the temporary folder: show
    // it with the test's output, from the first sanitizer report if there is one.
    if (code != 0) {
        const std::string log = LogText();
        // npos is the largest size_t, so min picks whichever report appears first, and stays npos
        // only when neither is present.
        std::size_t from = std::min(log.find("ERROR: "), log.find("runtime error: "));
        // For example, a 20000-byte log with no report starts at byte 3616, the last 16384 bytes.
        if (from == std::string::npos) from = log.size() > 16384 ? log.size() - 16384 : 0;
        // Moves back to the start of the line holding from, so the excerpt never begins mid-line.
        from = log.rfind('\n', from) == std::string::npos ? 0 : log.rfind('\n', from) + 1;
        std::fprintf(stderr, "tarnixd ended with %d; its log:\n%s\n", code,
                     log.substr(from, 65536).c_str());
    }
    return code;
}

std::string TarnixdProcess::LogText() const {
    // A missing log yields an empty string, because nothing can be streamed out of the unopened
    // file.
    std::ifstream in(LogPath(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace tarnix::testbot
