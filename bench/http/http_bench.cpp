// SPDX-License-Identifier: MIT
// The static HTTP host: request parsing, and smiley-sized GETs over loopback on kept-alive
// and fresh connections.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "HttpHost.h"
#include "HttpRequest.h"

namespace {

namespace fs = std::filesystem;
using tarnix::server::HttpHost;

// A keep-alive GET for the file that Host writes under its root. Both the parse benchmark and the
// kept-alive GETs use it, and its head ends at the blank line that FindHeadEnd looks for.
const std::string kRequest =
    "GET /smiles/Smile12.gif HTTP/1.1\r\nHost: chat.example\r\nUser-Agent: tarnixchat\r\n"
    "Accept: */*\r\nAccept-Encoding: gzip, deflate\r\nConnection: keep-alive\r\n\r\n";

void BM_ParseRequest(benchmark::State& state) {
    tarnix::server::HttpRequestHead head;
    std::vector<std::string> segments;
    bool trailingSlash = false;
    // The head, segments and flag live outside the loop, so each pass refills the same buffers.
    // The three status values are summed so that DoNotOptimize keeps all three calls.
    for (auto _ : state) {
        std::size_t end = tarnix::server::FindHeadEnd(kRequest);
        int status =
            tarnix::server::ParseRequestHead(std::string_view(kRequest).substr(0, end), head);
        status += tarnix::server::DecodeTargetPath(head.target, segments, trailingSlash);
        benchmark::DoNotOptimize(status);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseRequest);

// One host for the whole program, on its own io thread, serving a 1 KiB smiley.
class Host {
public:
    // The root carries the process id, so two runs at once get separate directories. The acceptor
    // binds port 0 so the system picks a free port, which Port() reports. Start comes before the
    // io thread runs.
    Host() {
        root_ = fs::temp_directory_path() / ("tarnix-http-bench-" + std::to_string(::getpid()));
        fs::create_directories(root_ / "smiles");
        std::ofstream(root_ / "smiles" / "Smile12.gif", std::ios::binary) << std::string(1127, 'g');
        asio::ip::tcp::acceptor acceptor(
            io_, asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), 0));
        host_ = std::make_unique<HttpHost>(io_, std::move(acceptor), root_);
        host_->Start();
        thread_ = std::thread([this] { io_.run(); });
    }
    // Stop comes first so the io thread's run can end before join waits on it. The root is removed
    // only after that.
    ~Host() {
        host_->Stop();
        thread_.join();
        fs::remove_all(root_);
    }
    unsigned short Port() const { return host_->Port(); }

private:
    // Members are destroyed in reverse order, so host_ goes before io_, which it was built on.
    fs::path root_;
    asio::io_context io_;
    std::unique_ptr<HttpHost> host_;
    std::thread thread_;
};

// A function-local static is built on the first call, and that start-up is thread-safe. This
// matters under Threads(8), where every benchmark thread shares this one host.
Host& TheHost() {
    static Host host;
    return host;
}

// Reads one response whose body length the head gives; false on any surprise.
bool ReadResponse(asio::ip::tcp::socket& socket, std::string& buffer) {
    std::error_code ec;
    // read_until returns the length up to and including the blank line, and the buffer may already
    // hold body bytes beyond it. For example, with a 120-byte head and a length of 1127, the code
    // reads until the buffer holds 1247 bytes.
    std::size_t headEnd = asio::read_until(socket, asio::dynamic_buffer(buffer), "\r\n\r\n", ec);
    if (ec || buffer.compare(0, 12, "HTTP/1.1 200") != 0) return false;
    std::size_t at = buffer.find("Content-Length: ");
    std::size_t length = std::stoul(buffer.substr(at + 16));
    if (buffer.size() < headEnd + length) {
        asio::read(socket, asio::dynamic_buffer(buffer),
                   asio::transfer_exactly(headEnd + length - buffer.size()), ec);
        if (ec) return false;
    }
    // Only this response is erased, so any bytes of a following response stay for the next call.
    buffer.erase(0, headEnd + length);
    return true;
}

// Each benchmark thread opens its own io_context and socket, so Threads(8) keeps eight connections
// in use at once.
void BM_GetKeptAlive(benchmark::State& state) {
    unsigned short port = TheHost().Port();
    asio::io_context io;
    asio::ip::tcp::socket socket(io);
    socket.connect({asio::ip::address_v4::loopback(), port});
    socket.set_option(asio::ip::tcp::no_delay(true));
    std::string buffer;
    int served = 0;
    for (auto _ : state) {
        // The host ends a connection after 100 requests; open the next one outside timing.
        if (served == 100) {
            state.PauseTiming();
            // Assigning a new socket closes the old one.
            socket = asio::ip::tcp::socket(io);
            socket.connect({asio::ip::address_v4::loopback(), port});
            socket.set_option(asio::ip::tcp::no_delay(true));
            served = 0;
            // Bytes left from the closed connection must not be read as the start of the next
            // response.
            buffer.clear();
            state.ResumeTiming();
        }
        asio::write(socket, asio::buffer(kRequest));
        if (!ReadResponse(socket, buffer)) {
            state.SkipWithError("bad response");
            break;
        }
        ++served;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetKeptAlive)->Threads(1)->Threads(8)->UseRealTime();

// Connecting is inside the timing, so each item costs a full connection set-up plus one GET. The
// socket closes when it is destroyed at the end of each pass.
void BM_GetFreshConnection(benchmark::State& state) {
    unsigned short port = TheHost().Port();
    asio::io_context io;
    const std::string request =
        "GET /smiles/Smile12.gif HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n";
    std::string buffer;
    for (auto _ : state) {
        asio::ip::tcp::socket socket(io);
        socket.connect({asio::ip::address_v4::loopback(), port});
        asio::write(socket, asio::buffer(request));
        buffer.clear();
        if (!ReadResponse(socket, buffer)) {
            state.SkipWithError("bad response");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetFreshConnection)->Threads(1)->Threads(8)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
