// SPDX-License-Identifier: MIT
// Load on a real tarnixd over loopback, bounded in sessions, messages and time:
//  1. registers N accounts (one pipelined connection),
//  2. logs N sessions on at once; every logon is announced to everyone already online,
//     so the phase ends when all N(N-1)/2 OnLine frames have arrived,
//  3. server resident memory per logged-on session,
//  4. relays private messages from the first half of the sessions to the second half with
//     a window of messages in flight per sender, for the relay rate and the server's CPU
//     time per message (all its threads, counted until it is idle again: the database
//     thread writes the history after the messages were delivered). Receivers confirm
//     each message with RRPrivMsg as a client does, so the server's work per message is
//     two incoming envelopes (the message, the receipt) and two or three outgoing ones
//     (the message; RPrivMsg and the relayed receipt, in one when the receipt comes
//     before the next database batch).
//  5. latency, once the server is idle again: messages sent at a steady rate
//     (TARNIX_BENCH_RATE per second, default 5000) for TARNIX_BENCH_LATENCY_SECONDS (10),
//     spread over the senders; the receivers read the send time stamp from each message.
//     A closed loop would only measure its own queue (Little's law), an open one measures
//     what a user sees at that load. The server's CPU time per message at that rate is
//     reported too (counted until it is idle again). TARNIX_BENCH_LATENCY_LOG names a file
//     for each message's send time (steady clock, ns) and latency (us), to see when the
//     slow ones were sent.
// TARNIX_BENCH_SERVER_CONFIG is added to the end of tarnixd's configuration (INI lines, e.g.
// "[limits]\nhistory_flush_ms = 200"), to compare settings.
// TARNIX_BENCH_TRACE=1 prints when each phase starts (steady clock, seconds) on standard error,
// to line a profile (perf record -k mono) up with the phases.
// CPU time is compared with one Blowfish key schedule, timed in this process before the
// relay, after it and at the end (the median), since the machine's speed moves.
// The bots read the server's frames with a cache of key schedules keyed by the key text:
// the server draws outgoing keys from a small pool, and without the cache the bots would
// spend more time on key schedules than the server does. Each bot sends under one key
// renewed every 1024 commands, as the client does.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <asio/co_spawn.hpp>
#include <asio/connect.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "bot/Bot.h"
#include "bot/ProcessInfo.h"
#include "bot/TarnixdProcess.h"
#include "protocol/Envelope.h"
#include "protocol/FrameReassembler.h"
#include "protocol/KeyPool.h"
#include "protocol/commands/Commands.h"
#include "protocol/pub.h"

namespace {

using namespace tarnix;
using Clock = std::chrono::steady_clock;
using asio::ip::tcp;

int EnvInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

void RaiseFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// User plus system CPU time of a process (or, with a thread ID, of one of its threads),
// in microseconds.
double ProcCpuUs(pid_t pid, pid_t tid = 0) {
    const std::vector<std::string> f = testbot::StatFields(pid, tid);
    if (f.size() < 13) return 0;
    const double ticks = std::stod(f[14 - 3]) + std::stod(f[15 - 3]);  // utime, stime
    return ticks * 1e6 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Reads single envelopes with key schedules kept by key text.
class KeyCache {
public:
    std::string Unwrap(std::string_view body) {
        const EnvelopeConstants c = DefaultEnvelopeConstants();
        if (body.size() <= 26) return std::string(body);
        char header[2];
        for (int i = 0; i < 2; ++i)
            header[i] =
                static_cast<char>((static_cast<unsigned char>(body[i]) - c.headerAddend) & 0xFF);
        const int k = SafeStrToInt(std::string_view(header, 2));
        std::string d(24, '\0');
        for (int i = 0; i < 24; ++i)
            d[i] = static_cast<char>(
                (static_cast<unsigned char>(body[2 + i]) - k - i - c.scrambleAddend) & 0xFF);
        const std::string keyText = d.substr(0, 16);
        const int length = SafeStrToInt(std::string_view(d).substr(16, 8));
        auto it = ciphers_.find(keyText);
        if (it == ciphers_.end())
            it = ciphers_.emplace(keyText, EnvelopeKey::FromText(keyText)).first;
        return it->second.cipher.DecryptString(body.substr(26, static_cast<std::size_t>(length)));
    }
    std::size_t Size() const { return ciphers_.size(); }

private:
    std::unordered_map<std::string, EnvelopeKey> ciphers_;
};

struct Load;

struct LoadBot {
    explicit LoadBot(asio::io_context& io) : socket(io) {}
    tcp::socket socket;
    FrameReassembler frames{9999999};
    std::deque<std::shared_ptr<const std::string>> out;
    bool writing = false;
    int index = 0;
    std::string nick;
    bool loggedOn = false;
    int inflight = 0;
    int toSend = 0;
    LoadBot* peer = nullptr;
    KeyPool keys{1, 1024};  // as the client sends
};

struct Load {
    asio::io_context io{1};
    std::vector<std::unique_ptr<LoadBot>> bots;
    KeyCache cache;
    // phase 2
    int loggedOn = 0, refused = 0;
    long long presenceFrames = 0;
    // phase 4
    bool relaying = false;
    long long relayReceived = 0;
    std::vector<std::uint32_t> latencyUs;
    std::vector<std::pair<long long, std::uint32_t>> latencyLog;  // (sent ns, latency us)
    bool measureLatency = false;
    int window = 8;

    void Write(LoadBot& bot, std::string_view text) {
        bot.out.push_back(
            std::make_shared<const std::string>(bot.keys.Wrap(text, DefaultEnvelopeConstants())));
        if (!bot.writing) Pump(bot);
    }
    void Pump(LoadBot& bot) {
        if (bot.out.empty()) {
            bot.writing = false;
            return;
        }
        bot.writing = true;
        auto frame = bot.out.front();
        asio::async_write(bot.socket, asio::buffer(*frame),
                          [this, &bot, frame](const std::error_code& ec, std::size_t) {
                              bot.out.pop_front();
                              if (ec) return;
                              Pump(bot);
                          });
    }
    void SendNext(LoadBot& bot) {
        if (bot.toSend <= 0) return;
        --bot.toSend;
        ++bot.inflight;
        const auto now =
            std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
                .count();
        Write(bot, cmd::Encode(
                       cmd::PrivMsg{.peer = bot.peer->nick,
                                    .sender = bot.nick,
                                    .html = "<font size=\"2\">t=" + std::to_string(now) + "</font>",
                                    .window = "msg1"}));
    }

    void OnFrame(LoadBot& bot, std::string_view body) {
        if (!bot.loggedOn) {
            const std::string text = DecodeFrameBody(body);
            std::size_t pos = 0;
            Command command;
            while (SplitCommandAt(text, pos, command)) {
                cmd::RLogin reply;
                if (!cmd::Decode(command, reply)) continue;
                if (reply.result == "OK") {
                    bot.loggedOn = true;
                    ++loggedOn;
                } else {
                    ++refused;
                }
            }
            return;
        }
        if (!relaying) {
            ++presenceFrames;
            return;
        }
        const std::string text = cache.Unwrap(body);
        std::size_t pos = 0;
        Command command;
        if (bot.peer) {
            // A sender: each RPrivMsg frees a slot of the window. The receipt relayed from
            // the receiver (RRPrivMsg) may come with it or on its own.
            while (SplitCommandAt(text, pos, command)) {
                cmd::RPrivMsg reply;
                if (command.name != cmd::RPrivMsg::Name || !cmd::Decode(command, reply)) continue;
                --bot.inflight;
                SendNext(bot);
            }
            return;
        }
        // A receiver confirms every message, as a real client does; the server keeps each
        // message until then.
        std::string receipts;
        while (SplitCommandAt(text, pos, command)) {
            cmd::PrivMsgToClient message;
            if (command.name != cmd::PrivMsgToClient::Name || !cmd::Decode(command, message))
                continue;
            cmd::Append(receipts, cmd::RRPrivMsg{message.sender, message.window});
            const auto at = message.html.find("t=");
            if (at == std::string::npos) continue;
            const long long sent = std::atoll(message.html.c_str() + at + 2);
            const long long now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                      Clock::now().time_since_epoch())
                                      .count();
            if (measureLatency) {
                latencyUs.push_back(static_cast<std::uint32_t>((now - sent) / 1000));
                latencyLog.emplace_back(sent, latencyUs.back());
            }
            ++relayReceived;
        }
        if (!receipts.empty()) Write(bot, receipts);
    }

    asio::awaitable<void> Run(LoadBot& bot, tcp::endpoint endpoint, std::string password) {
        std::error_code ec;
        co_await bot.socket.async_connect(endpoint, asio::redirect_error(asio::use_awaitable, ec));
        if (ec) {
            ++refused;
            co_return;
        }
        bot.socket.set_option(tcp::no_delay(true), ec);
        Write(bot, cmd::Encode(cmd::Login{bot.nick, password, "00-00-00-00-00-01"}));
        std::vector<char> buffer(65536);
        std::vector<std::string> bodies;
        for (;;) {
            const std::size_t n = co_await bot.socket.async_read_some(
                asio::buffer(buffer), asio::redirect_error(asio::use_awaitable, ec));
            if (ec) co_return;
            bodies.clear();
            bot.frames.Feed(std::string_view(buffer.data(), n), bodies);
            for (const std::string& b : bodies) OnFrame(bot, b);
        }
    }

    // Runs the loop until the server uses less than a tenth of a core over 200 ms.
    void Settle(pid_t pid, Clock::time_point deadline) {
        double before = ProcCpuUs(pid);
        for (;;) {
            const auto until = Clock::now() + std::chrono::milliseconds(200);
            RunUntil([] { return false; }, std::min(until, deadline));
            const double now = ProcCpuUs(pid);
            if (now - before < 20000 || Clock::now() > deadline) return;
            before = now;
        }
    }

    // Runs the loop until done() or the deadline; false on the deadline.
    template <class Done>
    bool RunUntil(Done done, Clock::time_point deadline) {
        while (!done()) {
            if (Clock::now() > deadline) return false;
            io.run_for(std::chrono::milliseconds(5));
        }
        return true;
    }
};

// TARNIX_BENCH_PIN=1 gives the bots and tarnixd's event thread a core each (the bots the
// last, the event loop, tarnixd's main thread, the first; its other threads go where they
// like). On two cores that lowered the event thread's CPU time per message at full speed,
// but raised the latency's p99 (the event thread can no longer move away from a busy core),
// so placement is left to the system unless asked.
void PinApart(pid_t server) {
    const long cpus = sysconf(_SC_NPROCESSORS_ONLN);
    if (cpus < 2 || !EnvInt("TARNIX_BENCH_PIN", 0)) return;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(static_cast<int>(cpus - 1), &set);
    sched_setaffinity(0, sizeof set, &set);
    CPU_ZERO(&set);
    CPU_SET(0, &set);
    sched_setaffinity(server, sizeof set, &set);
}

void Phase(const char* name) {
    if (!EnvInt("TARNIX_BENCH_TRACE", 0)) return;
    std::fprintf(stderr, "phase %s at %.6f\n", name,
                 std::chrono::duration<double>(Clock::now().time_since_epoch()).count());
}

double KeyScheduleUs() {
    const int rounds = 2000;
    std::uint8_t key[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const auto start = Clock::now();
    for (int i = 0; i < rounds; ++i) {
        key[0] = static_cast<std::uint8_t>(i);
        TBlowfishCipher cipher(key, 8);
        benchmark::DoNotOptimize(cipher);
    }
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / rounds;
}

void BM_ServerLoad(benchmark::State& state) {
    RaiseFileLimit();
    const int sessions = EnvInt("TARNIX_BENCH_SESSIONS", 5000);
    const int messages = EnvInt("TARNIX_BENCH_MESSAGES", 200000);
    const int iterations = EnvInt("TARNIX_BENCH_PBKDF2", 1000);
    const auto deadline = Clock::now() + std::chrono::seconds(EnvInt("TARNIX_BENCH_SECONDS", 300));
    const std::string password = "load-pass";

    for (auto _ : state) {
        testbot::TarnixdProcess::Options options;
        options.config =
            "[server]\nkeepalive_interval_ms = 3600000\nlog_level = warning\n"
            "max_queue_bytes = 268435456\nmax_total_queue_bytes = 4294967296\n"
            // Every bot comes from loopback, and one connection registers them all (with
            // large frames, and for longer than a logon may take).
            "max_connections = 100000\nmax_connections_per_address = 100000\n"
            "max_logon_frame_bytes = 1048576\nlogon_timeout_ms = 3600000\n"
            "[limits]\nsession_work_ms_per_second = 1000\nheavy_command_cost_us = 0\n"
            "[security]\npbkdf2_iterations = " +
            std::to_string(iterations) + "\n";
        if (const char* extra = std::getenv("TARNIX_BENCH_SERVER_CONFIG"))
            options.config += std::string(extra) + "\n";
        testbot::TarnixdProcess server(options);
        if (!server.Start()) {
            state.SkipWithError(server.Error().c_str());
            return;
        }
        const pid_t pid = server.Pid();
        PinApart(pid);

        // 1. Accounts, pipelined on one connection.
        {
            testbot::Bot registrar;
            registrar.Connect(server.ChatPort());
            std::string text;
            for (int i = 0; i < sessions; ++i) {
                char nick[32];
                std::snprintf(nick, sizeof nick, "load%05d", i);
                cmd::Append(text, cmd::NewUser{nick, password, "1", "Male", "30", "", ""});
                if (text.size() > 32 * 1024 || i + 1 == sessions) {
                    registrar.SendText(text);
                    text.clear();
                }
            }
            int ok = 0;
            std::string why = "no answer";
            while (ok < sessions) {
                auto r = registrar.WaitFor<cmd::RNewUser>(std::chrono::seconds(30));
                if (!r || r->result != "OK") {
                    if (r) why = r->result + " for " + r->nickname;
                    break;
                }
                ++ok;
            }
            if (ok < sessions) {
                const std::string error =
                    "registration failed after " + std::to_string(ok) + " accounts (" + why + ")";
                std::fprintf(stderr, "%s; tarnixd's log:\n%s\n", error.c_str(),
                             server.LogText().c_str());
                state.SkipWithError(error.c_str());
                return;
            }
        }
        const long rssBefore = testbot::ResidentKb(pid);

        // 2. Logons, all at once.
        Load load;
        const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), server.ChatPort());
        for (int i = 0; i < sessions; ++i) {
            auto bot = std::make_unique<LoadBot>(load.io);
            bot->index = i;
            char nick[32];
            std::snprintf(nick, sizeof nick, "load%05d", i);
            bot->nick = nick;
            load.bots.push_back(std::move(bot));
        }
        Phase("logon");
        const auto logonStart = Clock::now();
        for (auto& bot : load.bots)
            asio::co_spawn(load.io, load.Run(*bot, endpoint, password), asio::detached);
        const long long expectedPresence = 1LL * sessions * (sessions - 1) / 2;
        bool ok = load.RunUntil([&] { return load.loggedOn + load.refused >= sessions; }, deadline);
        const double logonSeconds =
            std::chrono::duration<double>(Clock::now() - logonStart).count();
        ok = ok && load.RunUntil([&] { return load.presenceFrames >= expectedPresence; }, deadline);
        const double presenceSeconds =
            std::chrono::duration<double>(Clock::now() - logonStart).count();
        if (!ok || load.refused) {
            state.SkipWithError("logon phase did not complete in time");
            return;
        }

        // 3. Memory once the presence storm is over.
        const long rssAfter = testbot::ResidentKb(pid);

        // 4. Relay.
        const int half = sessions / 2;
        const int perSender = std::max(1, messages / half);
        for (int i = 0; i < half; ++i) {
            load.bots[i]->peer = load.bots[i + half].get();
            load.bots[i]->toSend = perSender;
        }
        load.relaying = true;
        const long long total = 1LL * perSender * half;
        std::vector<double> schedules{KeyScheduleUs()};
        const double cpuBefore = ProcCpuUs(pid);
        const double eventCpuBefore = ProcCpuUs(pid, pid);
        Phase("relay");
        const auto relayStart = Clock::now();
        for (int i = 0; i < half; ++i)
            for (int w = 0; w < load.window; ++w) load.SendNext(*load.bots[i]);
        ok = load.RunUntil([&] { return load.relayReceived >= total; }, deadline);
        const double relaySeconds =
            std::chrono::duration<double>(Clock::now() - relayStart).count();
        // The server's CPU time counts until it is idle again: the history of the relayed
        // messages is written after they were delivered.
        Phase("settle");
        load.Settle(pid, deadline);
        const double cpuUs = ProcCpuUs(pid) - cpuBefore;
        const double eventCpuUs = ProcCpuUs(pid, pid) - eventCpuBefore;
        schedules.push_back(KeyScheduleUs());

        // 5. Latency at a steady rate.
        const int rate = EnvInt("TARNIX_BENCH_RATE", 5000);
        const int latencyMessages = rate * EnvInt("TARNIX_BENCH_LATENCY_SECONDS", 10);
        load.measureLatency = true;
        load.latencyUs.reserve(static_cast<std::size_t>(latencyMessages));
        load.latencyLog.reserve(static_cast<std::size_t>(latencyMessages));
        const long long receivedBefore = load.relayReceived;
        const double rateCpuBefore = ProcCpuUs(pid);
        Phase("rate");
        {
            int sent = 0, next = 0;
            const auto start = Clock::now();
            asio::steady_timer tick(load.io);
            std::function<void()> arm = [&] {
                tick.expires_after(std::chrono::milliseconds(1));
                tick.async_wait([&](const std::error_code& ec) {
                    if (ec) return;
                    const double elapsed =
                        std::chrono::duration<double>(Clock::now() - start).count();
                    const int due = std::min(latencyMessages, static_cast<int>(elapsed * rate));
                    for (; sent < due; ++sent) {
                        LoadBot& bot = *load.bots[next];
                        next = (next + 1) % half;
                        ++bot.toSend;
                        load.SendNext(bot);
                    }
                    if (sent < latencyMessages) arm();
                });
            };
            arm();
            load.RunUntil([&] { return load.relayReceived - receivedBefore >= latencyMessages; },
                          deadline);
            tick.cancel();
        }
        Phase("settle");
        load.Settle(pid, deadline);
        const double rateCpuUs = ProcCpuUs(pid) - rateCpuBefore;
        if (const char* path = std::getenv("TARNIX_BENCH_LATENCY_LOG")) {
            std::ofstream log(path);
            for (const auto& [sent, us] : load.latencyLog) log << sent << ' ' << us << '\n';
        }
        std::sort(load.latencyUs.begin(), load.latencyUs.end());
        auto pct = [&](double p) -> double {
            if (load.latencyUs.empty()) return 0;
            return load.latencyUs[static_cast<std::size_t>(p * (load.latencyUs.size() - 1))];
        };
        schedules.push_back(KeyScheduleUs());
        std::sort(schedules.begin(), schedules.end());
        const double schedule = schedules[1];
        const double cpuPerMsg = cpuUs / static_cast<double>(total);
        state.SetIterationTime(relaySeconds);
        state.counters["sessions"] = sessions;
        state.counters["pbkdf2_iterations"] = iterations;
        state.counters["logons_per_s"] = sessions / logonSeconds;
        state.counters["logon_presence_s"] = presenceSeconds;
        state.counters["rss_kb_per_session"] = static_cast<double>(rssAfter - rssBefore) / sessions;
        state.counters["relayed"] = static_cast<double>(total);
        state.counters["relay_msgs_per_s"] = total / relaySeconds;
        state.counters["latency_rate"] = rate;
        state.counters["latency_p50_us"] = pct(0.50);
        state.counters["latency_p99_us"] = pct(0.99);
        state.counters["latency_max_us"] = pct(1.0);
        state.counters["server_cpu_us_per_msg"] = cpuPerMsg;
        state.counters["event_thread_cpu_us_per_msg"] = eventCpuUs / static_cast<double>(total);
        state.counters["server_cpu_us_per_msg_at_rate"] =
            rateCpuUs / static_cast<double>(std::max(1, latencyMessages));
        state.counters["key_schedule_us"] = schedule;
        state.counters["schedules_per_msg"] = schedule > 0 ? cpuPerMsg / schedule : 0;
        if (!ok) state.SkipWithError("relay phase hit the time limit");
        Phase("end");
        for (auto& bot : load.bots) {
            std::error_code ec;
            bot->socket.close(ec);
        }
        server.Stop();
    }
}

BENCHMARK(BM_ServerLoad)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
