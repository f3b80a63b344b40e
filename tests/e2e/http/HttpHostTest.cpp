// SPDX-License-Identifier: MIT
// The static HTTP host over real loopback sockets, with raw requests written byte by byte as
// a hostile or broken client would.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "HttpHost.h"

namespace tarnix::server {
namespace {

namespace fs = std::filesystem;

// A blocking loopback client with a receive guard so a hung host fails the test instead of
// hanging it.
class RawClient {
public:
    // The constructor never throws. A failed connect only leaves Connected() false, which is how
    // the stop test sees a closed listener. The receive guard of 10 seconds and 0 microseconds
    // makes a recv that waits longer fail with EAGAIN or EWOULDBLOCK instead of blocking forever.
    explicit RawClient(unsigned short port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        timeval guard{10, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    // Copying is deleted below, so exactly one object owns and closes this descriptor.
    ~RawClient() {
        if (fd_ >= 0) ::close(fd_);
    }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool Connected() const { return connected_; }

    // Loops because send may accept only part of the bytes. MSG_NOSIGNAL makes a write to a
    // connection the host already closed return an error instead of raising SIGPIPE, which would
    // end the whole test process. On the first error or zero-byte send it returns false and the
    // rest stays unsent.
    bool Send(std::string_view bytes) {
        while (!bytes.empty()) {
            ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

    // A half-close: the host reads end of stream after the request, while this side can still read
    // the answer.
    void FinishSending() { ::shutdown(fd_, SHUT_WR); }

    // Everything until the host closes; timedOut tells a guard expiry from a real close.
    std::string ReadAll(bool* timedOut = nullptr) {
        std::string all;
        char buf[8192];
        for (;;) {
            // recv returns 0 on an orderly close by the host and a negative value on an error or
            // on guard expiry. Either one ends the read with whatever arrived so far.
            ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n > 0) {
                all.append(buf, static_cast<std::size_t>(n));
                continue;
            }
            // A close (n == 0) and errors other than EAGAIN or EWOULDBLOCK, such as a reset, both
            // report false. Only the receive guard running out reports true.
            if (timedOut != nullptr) *timedOut = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
            return all;
        }
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

// One parsed answer. A test that expects the host to close silently checks for status 0.
struct Response {
    int status = 0;                              // 0: no answer at all
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};

// Splits one response off the front of raw, using Content-Length (HEAD: bodyless).
Response TakeResponse(std::string& raw, bool headRequest = false) {
    // If the bytes hold no complete head, or do not start with "HTTP/1.1 ", all remaining bytes
    // are dropped and a status of 0 comes back. A broken first answer therefore also hides any
    // later pipelined ones.
    Response r;
    std::size_t end = raw.find("\r\n\r\n");
    if (end == std::string::npos || raw.compare(0, 9, "HTTP/1.1 ") != 0) {
        raw.clear();
        return r;
    }
    // The three digits after "HTTP/1.1 ": "HTTP/1.1 404 Not Found" gives 404.
    r.status = std::stoi(raw.substr(9, 3));
    // Header parsing starts just past the status line and stops at the blank line found above.
    std::size_t pos = raw.find("\r\n") + 2;
    while (pos < end) {
        std::size_t eol = raw.find("\r\n", pos);
        std::string line = raw.substr(pos, eol - pos);
        std::size_t colon = line.find(':');
        std::string name = line.substr(0, colon);
        // Names are lowercased so lookups ignore the host's spelling. A repeated header keeps only
        // its last value.
        for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        // Drops the spaces after the colon: "Content-Length: 12" stores "12".
        r.headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
        pos = eol + 2;
    }
    std::size_t length = 0;
    // A HEAD answer carries the file's Content-Length but no body. Using that length here would
    // swallow the start of the next pipelined response.
    if (!headRequest && r.headers.count("content-length") != 0) {
        length = std::stoul(r.headers["content-length"]);
    }
    // substr stops at the bytes present, so a short body comes back truncated rather than
    // throwing.
    r.body = raw.substr(end + 4, length);
    // Removes exactly this response, so the next call parses the next pipelined answer. The min
    // guards against a body shorter than its Content-Length.
    raw.erase(0, std::min(raw.size(), end + 4 + length));
    return r;
}

class HttpHostTest : public ::testing::Test {
protected:
    // mkdtemp gives each test its own base folder. The served root is base_/www, and base_ also
    // holds a secret file that only an escape from the root could reach.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tarnix-http-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        base_ = pattern;
        root_ = base_ / "www";
        fs::create_directories(root_ / "sub");

        std::string allBytes;
        // Four rounds of every byte value 0 to 255, 1024 bytes in all, so any byte the host alters
        // or drops shows in the body compare.
        for (int round = 0; round < 4; ++round) {
            for (int b = 0; b < 256; ++b) allBytes.push_back(static_cast<char>(b));
        }
        Write("smile.gif", allBytes);
        Write("pic.png", "png-bytes");
        Write("pic.jpg", "jpg-bytes");
        Write("pic.bmp", "bmp-bytes");
        Write("page.html", "<html><body>hi</body></html>");
        Write("note.txt", "plain note\n");
        Write("LOUD.GIF", "GIF89a-upper");
        Write("data.bin", "binary");
        Write("sub/inner.txt", "inner");
        Write(".hidden", "hidden");
        std::string big;
        std::mt19937 gen(7);
        // 300 KiB from a fixed seed: the same content on every run, and far more than one
        // 8192-byte read on either side.
        for (int i = 0; i < 300 * 1024; ++i) big.push_back(static_cast<char>(gen() & 0xFF));
        Write("big.bin", big);

        // Lives one level above root_; every refusal case checks that "TOPSECRET" never shows up
        // in a body.
        std::ofstream(base_ / "secret.txt") << "TOPSECRET";
        // Two links lead outside the root (a relative one to the secret, an absolute one to the
        // base folder) and one stays inside. pipe.gif is a FIFO with an image name, so reading it
        // would block.
        fs::create_symlink("../secret.txt", root_ / "out-link.txt");
        fs::create_symlink(base_, root_ / "out-dir");
        fs::create_symlink("smile.gif", root_ / "in-link.gif");
        ASSERT_EQ(::mkfifo((root_ / "pipe.gif").c_str(), 0600), 0);

        StartHost(HttpHostLimits{});
    }

    // The host stops first so no host thread still reads the files. The error_code overload keeps
    // a failed removal from throwing during teardown.
    void TearDown() override {
        StopHost();
        std::error_code ec;
        fs::remove_all(base_, ec);
    }

    // files_ keeps the expected bytes keyed by the path relative to root_, for body compares.
    void Write(const std::string& name, const std::string& bytes) {
        std::ofstream(root_ / name, std::ios::binary) << bytes;
        files_[name] = bytes;
    }

    // Port 0 lets the system choose a free port, which Port() reports. Each start gets a fresh
    // io_context, so a restart begins with no leftover work.
    void StartHost(HttpHostLimits limits) {
        io_ = std::make_unique<asio::io_context>();
        asio::ip::tcp::acceptor acceptor(
            *io_, asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), 0));
        host_ = std::make_unique<HttpHost>(*io_, std::move(acceptor), root_, limits);
        host_->Start();
        // Two threads, so the per-connection strands are exercised as a server may run them.
        for (int i = 0; i < 2; ++i) threads_.emplace_back([io = io_.get()] { io->run(); });
    }

    // Returns once the host's io_context has run out of work, which proves Stop left
    // nothing behind.
    void StopHost() {
        // Returns early when no host exists, for example when SetUp failed before StartHost.
        if (!host_) return;
        host_->Stop();
        // The threads run the io_context, so they must be joined before io_ is reset below.
        // Otherwise a running thread would use a destroyed io_context.
        for (std::thread& t : threads_) t.join();
        threads_.clear();
        host_.reset();
        io_.reset();
    }

    // Limits are given to the HttpHost constructor, so a test with other limits needs a new host.
    void RestartHost(HttpHostLimits limits) {
        StopHost();
        StartHost(limits);
    }

    // One request on a fresh connection; the client half-closes after writing.
    Response Fetch(const std::string& request, bool headRequest = false) {
        // No receive guard result is asked for: a host that never answers costs up to 10 seconds
        // and then yields status 0.
        RawClient client(host_->Port());
        EXPECT_TRUE(client.Connected());
        client.Send(request);
        client.FinishSending();
        std::string raw = client.ReadAll();
        return TakeResponse(raw, headRequest);
    }

    Response Get(const std::string& target) {
        // Connection: close makes the host end the connection after answering, so ReadAll returns
        // at once.
        return Fetch("GET " + target + " HTTP/1.1\r\nHost: test\r\nConnection: close\r\n\r\n");
    }

    fs::path base_;
    fs::path root_;
    std::map<std::string, std::string> files_;
    std::unique_ptr<asio::io_context> io_;
    std::unique_ptr<HttpHost> host_;
    std::vector<std::thread> threads_;
};

// Each target below is a different spelling of a file in the root: a doubled slash, a
// percent-encoded letter, a query and fragment, an absolute URL, an upper-case extension and an
// inside link. Every spelling must give the same bytes and type.
TEST_F(HttpHostTest, GetServesFileBytesWithTypeAndLength) {
    struct Case {
        std::string target;
        std::string file;
        std::string type;
    };
    const std::vector<Case> cases = {
        {"/smile.gif", "smile.gif", "image/gif"},
        {"/pic.png", "pic.png", "image/png"},
        {"/pic.jpg", "pic.jpg", "image/jpeg"},
        {"/pic.bmp", "pic.bmp", "image/bmp"},
        {"/page.html", "page.html", "text/html"},
        {"/note.txt", "note.txt", "text/plain"},
        {"/LOUD.GIF", "LOUD.GIF", "image/gif"},
        {"/data.bin", "data.bin", "application/octet-stream"},
        {"/sub/inner.txt", "sub/inner.txt", "text/plain"},
        {"/sub//inner.txt", "sub/inner.txt", "text/plain"},
        {"/%73mile.gif", "smile.gif", "image/gif"},
        {"/smile.gif?v=2#top", "smile.gif", "image/gif"},
        {"http://test/smile.gif", "smile.gif", "image/gif"},
        {"/in-link.gif", "smile.gif", "image/gif"},  // a link that stays inside the folder
        {"/big.bin", "big.bin", "application/octet-stream"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        Response r = Get(c.target);
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.headers["content-type"], c.type);
        EXPECT_EQ(r.headers["content-length"], std::to_string(files_[c.file].size()));
        EXPECT_EQ(r.headers["connection"], "close");
        // EXPECT_TRUE on == rather than EXPECT_EQ, so a mismatch does not print 300 KiB of bytes.
        EXPECT_TRUE(r.body == files_[c.file]) << "body differs";
    }
}

TEST_F(HttpHostTest, HeadAnswersHeadersWithoutBody) {
    RawClient client(host_->Port());
    // HTTP/1.1 without Connection: close; the half-close below is what lets the host finish the
    // connection.
    client.Send("HEAD /smile.gif HTTP/1.1\r\nHost: test\r\n\r\n");
    client.FinishSending();
    std::string raw = client.ReadAll();
    Response r = TakeResponse(raw, true);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.headers["content-length"], std::to_string(files_["smile.gif"].size()));
    EXPECT_EQ(r.headers["content-type"], "image/gif");
    EXPECT_TRUE(r.body.empty());
    // Proves the host sent no body after the HEAD head, not just that TakeResponse skipped one.
    EXPECT_TRUE(raw.empty()) << "bytes after the head: " << raw.size();

    // HTTP/1.0 needs no Host line. A missing file on HEAD still answers 404, and with no body.
    Response missing = Fetch("HEAD /nothing.gif HTTP/1.0\r\n\r\n", true);
    EXPECT_EQ(missing.status, 404);
    EXPECT_TRUE(missing.body.empty());
}

// Per the cases: a missing file is 404. Escapes, links out, hidden names, dot segments, folders
// and non-regular files are 403. Targets that are not origin-form or carry bad or control percent
// escapes are 400.
TEST_F(HttpHostTest, RefusesEverythingOutsideTheFolder) {
    struct Case {
        std::string target;
        int status;
    };
    const std::vector<Case> cases = {
        {"/missing.gif", 404},
        {"/etc/passwd", 404},
        {"//etc/passwd", 404},
        {"/../secret.txt", 403},
        {"/sub/../../secret.txt", 403},
        {"/%2e%2e/secret.txt", 403},
        {"/%2E%2E/%2E%2E/etc/passwd", 403},
        {"/sub%2f..%2f..%2fsecret.txt", 403},
        {"/sub/..%2f..%2fsecret.txt", 403},
        {"/..%5csecret.txt", 403},
        {"/sub\\..\\..\\secret.txt", 403},
        {"http://test/../secret.txt", 403},
        {"/out-link.txt", 403},
        {"/out-dir/secret.txt", 403},
        {"/.hidden", 403},
        {"/./smile.gif", 403},
        {"/", 403},
        {"/sub", 403},
        {"/sub/", 403},
        {"/pipe.gif", 403},
        {"/smile.gif/", 404},
        {"smile.gif", 400},
        {"../secret.txt", 400},
        {"*", 400},
        {"/smile.gif%00.txt", 400},
        {"/%0d%0aX:%20y", 400},
        {"/%zz", 400},
        {"/abc%", 400},
        {"/abc%4", 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        Response r = Get(c.target);
        EXPECT_EQ(r.status, c.status);
        // Every refusal must also keep the secret out of the body and use a plain-text error type.
        EXPECT_EQ(r.body.find("TOPSECRET"), std::string::npos);
        EXPECT_EQ(r.headers["content-type"], "text/plain; charset=utf-8");
    }
}

TEST_F(HttpHostTest, OnlyGetAndHeadAreServed) {
    struct Case {
        std::string method;
        int status;
    };
    // Known methods other than GET and HEAD get 405 with an Allow header. Unknown ones get 501,
    // and so does lowercase "get", so method names are matched case-sensitively.
    const std::vector<Case> cases = {
        {"POST", 405},  {"PUT", 405},  {"DELETE", 405}, {"OPTIONS", 405},
        {"TRACE", 405}, {"BREW", 501}, {"get", 501},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        Response r = Fetch(c.method + " /smile.gif HTTP/1.1\r\nHost: test\r\n\r\n");
        EXPECT_EQ(r.status, c.status);
        if (c.status == 405) {
            EXPECT_EQ(r.headers["allow"], "GET, HEAD");
        }
        // The error answer closes the connection even though the request did not ask for that.
        EXPECT_EQ(r.headers["connection"], "close");
    }
}

TEST_F(HttpHostTest, MalformedRequestsAreRejectedCleanly) {
    struct Case {
        std::string name;
        std::string bytes;
        int status;  // 0: the host closes without an answer
    };
    // Status 0 covers heads that never end: after the client's half-close, the host closes without
    // writing anything.
    const std::vector<Case> cases = {
        {"binary noise", std::string("\x00\x01\x02\xff\r\n\r\n", 8), 400},
        {"method only", "GET\r\n\r\n", 400},
        {"no version", "GET /smile.gif\r\n\r\n", 400},
        {"double blank", "GET  /smile.gif HTTP/1.1\r\nHost: t\r\n\r\n", 400},
        {"1.1 without Host", "GET /smile.gif HTTP/1.1\r\n\r\n", 400},
        {"two Hosts", "GET /smile.gif HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", 400},
        {"version 2", "GET /smile.gif HTTP/2.0\r\nHost: t\r\n\r\n", 505},
        {"bad version", "GET /smile.gif HTTX/1.1\r\nHost: t\r\n\r\n", 400},
        {"header without colon", "GET /smile.gif HTTP/1.1\r\nHost t\r\n\r\n", 400},
        {"folded header", "GET /smile.gif HTTP/1.1\r\nHost: t\r\n more\r\n\r\n", 400},
        {"blank in header name", "GET /smile.gif HTTP/1.1\r\nHost : t\r\n\r\n", 400},
        {"control byte in value", std::string("GET /smile.gif HTTP/1.1\r\nHost: t\x01\r\n\r\n"),
         400},
        {"length and chunked",
         "GET /smile.gif HTTP/1.1\r\nHost: t\r\nContent-Length: 3\r\n"
         "Transfer-Encoding: chunked\r\n\r\n",
         400},
        {"bad length", "GET /smile.gif HTTP/1.1\r\nHost: t\r\nContent-Length: 1x\r\n\r\n", 400},
        {"raw 8-bit target", "GET /caf\xe9.gif HTTP/1.1\r\nHost: t\r\n\r\n", 400},
        {"incomplete head", "GET /smile.gif HTT", 0},
        {"nothing", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Response r = Fetch(c.bytes);
        EXPECT_EQ(r.status, c.status);
    }
    // After all the broken requests, the same host still serves a normal one.
    EXPECT_EQ(Get("/note.txt").status, 200);
}

TEST_F(HttpHostTest, RandomBytesNeverGetAFileAndNeverStopTheHost) {
    // A fixed seed, with SCOPED_TRACE(round), makes a failing round reproducible.
    std::mt19937 gen(2024);
    const std::string alphabet = "GET HEAD / HTTP/1.1\r\n:%.\\\0\x80Host";
    for (int round = 0; round < 150; ++round) {
        std::string bytes;
        // Requests range from 1 to 1500 bytes.
        std::size_t length = 1 + gen() % 1500;
        for (std::size_t i = 0; i < length; ++i) {
            // Mix plain noise with fragments of real requests to reach deeper branches.
            bytes.push_back(gen() % 2 ? static_cast<char>(gen() & 0xFF)
                                      : alphabet[gen() % alphabet.size()]);
        }
        // Even rounds end with a blank line, so the parser reaches a complete head rather than
        // waiting for more bytes.
        if (round % 2 == 0) bytes += "\r\n\r\n";
        SCOPED_TRACE(round);
        Response r = Fetch(bytes);
        // Status 0 (no answer) is allowed; only a served file fails the round.
        EXPECT_NE(r.status, 200);
    }
    // The host must still be up and serve the exact bytes after 150 hostile connections.
    EXPECT_EQ(Get("/smile.gif").body, files_["smile.gif"]);
}

TEST_F(HttpHostTest, HeadSizeIsLimited) {
    struct Case {
        std::size_t filler;
        int status;
    };
    // With default limits, a head with about 7000 filler bytes is still served, while 9000 or
    // 200000 filler bytes get 431.
    for (Case c : {Case{7000, 200}, Case{9000, 431}, Case{200000, 431}}) {
        SCOPED_TRACE(c.filler);
        Response r =
            Fetch("GET /note.txt HTTP/1.1\r\nHost: t\r\nX-Fill: " + std::string(c.filler, 'a') +
                  "\r\n\r\n");
        EXPECT_EQ(r.status, c.status);
    }
}

// Five requests in one write. HTTP/1.1 keeps the connection open by default, and HTTP/1.0 does so
// only with keep-alive. The fourth asks to close, so the fifth must never be answered.
TEST_F(HttpHostTest, KeepAliveServesPipelinedRequestsInOrder) {
    RawClient client(host_->Port());
    client.Send(
        "GET /note.txt HTTP/1.1\r\nHost: t\r\n\r\n"
        "HEAD /missing.gif HTTP/1.1\r\nHost: t\r\n\r\n"
        "GET /pic.png HTTP/1.0\r\nConnection: keep-alive\r\n\r\n"
        "GET /smile.gif HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n"
        "GET /note.txt HTTP/1.1\r\nHost: t\r\n\r\n");
    // No half-close: the host itself must end the connection after the "close" request.
    bool timedOut = false;
    std::string raw = client.ReadAll(&timedOut);
    // False means the host closed the connection itself, instead of the client giving up after 10
    // seconds.
    EXPECT_FALSE(timedOut);

    Response first = TakeResponse(raw);
    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(first.body, files_["note.txt"]);
    // A default HTTP/1.1 keep-alive answer carries no Connection header; the 1.0 keep-alive answer
    // below echoes it.
    EXPECT_EQ(first.headers.count("connection"), 0u);
    // HEAD mode so the 404's Content-Length does not swallow the third response.
    EXPECT_EQ(TakeResponse(raw, true).status, 404);
    Response third = TakeResponse(raw);
    EXPECT_EQ(third.body, files_["pic.png"]);
    EXPECT_EQ(third.headers["connection"], "keep-alive");
    Response fourth = TakeResponse(raw);
    EXPECT_EQ(fourth.body, files_["smile.gif"]);
    EXPECT_EQ(fourth.headers["connection"], "close");
    EXPECT_TRUE(raw.empty()) << "answered after Connection: close";
}

TEST_F(HttpHostTest, StalledClientsDoNotBlockOthers) {
    // The per-address limit is 100 stalled connections plus one for the Get, all from loopback.
    constexpr int kStalled = 100;
    HttpHostLimits limits;
    limits.maxConnectionsPerAddress = kStalled + 1;  // all of them come from loopback
    RestartHost(limits);
    std::vector<std::unique_ptr<RawClient>> stalled;
    for (int i = 0; i < kStalled; ++i) {
        stalled.push_back(std::make_unique<RawClient>(host_->Port()));
        ASSERT_TRUE(stalled.back()->Connected());
        // A head with no blank line, so each of these connections waits mid-request.
        stalled.back()->Send("GET /smile.gif HTTP/1.1\r\nHost: t\r\n");
    }
    EXPECT_EQ(Get("/note.txt").body, files_["note.txt"]);
    for (auto& client : stalled) {
        // Completing the heads afterwards proves the stalled connections were kept, not dropped.
        client->Send("Connection: close\r\n\r\n");
    }
    for (auto& client : stalled) {
        std::string raw = client->ReadAll();
        Response r = TakeResponse(raw);
        EXPECT_EQ(r.status, 200);
        EXPECT_TRUE(r.body == files_["smile.gif"]);
    }
}

TEST_F(HttpHostTest, WhenFullTheOldestIncompleteRequestMakesRoom) {
    HttpHostLimits limits;
    // Three connections fill the host, so the fourth must evict one of them.
    limits.maxConnections = 3;
    RestartHost(limits);
    std::vector<std::unique_ptr<RawClient>> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(std::make_unique<RawClient>(host_->Port()));
        held.back()->Send("GET /note.txt HTTP/1.1\r\n");
        // Each is accepted before the next, so the first is the oldest.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    RawClient extra(host_->Port());
    extra.Send("GET /note.txt HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n");
    std::string served = extra.ReadAll();
    EXPECT_EQ(TakeResponse(served).body, files_["note.txt"]);
    bool timedOut = true;
    // The oldest held connection is closed without an answer; the host closes it rather than the
    // 10-second guard expiring.
    EXPECT_EQ(held[0]->ReadAll(&timedOut), "");
    EXPECT_FALSE(timedOut) << "the oldest incomplete connection was not closed";

    // The second-oldest connection survived the eviction and can still finish its request.
    held[1]->Send("Host: t\r\nConnection: close\r\n\r\n");
    std::string raw = held[1]->ReadAll();
    EXPECT_EQ(TakeResponse(raw).body, files_["note.txt"]);
}

TEST_F(HttpHostTest, ConnectionsFromOneAddressAreCapped) {
    HttpHostLimits limits;
    // Two connections per address: the third from loopback is closed unanswered, while the first
    // still works.
    limits.maxConnectionsPerAddress = 2;
    RestartHost(limits);
    RawClient first(host_->Port()), second(host_->Port());
    first.Send("GET /note.txt HTTP/1.1\r\n");
    second.Send("GET /note.txt HTTP/1.1\r\n");
    RawClient third(host_->Port());
    third.Send("GET /note.txt HTTP/1.1\r\nHost: t\r\n\r\n");
    bool timedOut = true;
    EXPECT_EQ(third.ReadAll(&timedOut), "");
    EXPECT_FALSE(timedOut);
    first.Send("Host: t\r\nConnection: close\r\n\r\n");
    std::string raw = first.ReadAll();
    EXPECT_EQ(TakeResponse(raw).body, files_["note.txt"]);
}

TEST_F(HttpHostTest, IdleConnectionsAreClosed) {
    HttpHostLimits limits;
    // Both waits are 200 ms. The empty case sends nothing and tests the idle wait. The partial
    // head tests the head wait.
    limits.idleTimeout = std::chrono::milliseconds(200);
    limits.headTimeout = std::chrono::milliseconds(200);
    RestartHost(limits);
    for (std::string partial : {"", "GET /note.txt HTTP/1.1\r\nHost: t\r\n"}) {
        SCOPED_TRACE(partial);
        RawClient client(host_->Port());
        // An empty string sends nothing: Send's loop exits at once.
        client.Send(partial);
        bool timedOut = true;
        EXPECT_EQ(client.ReadAll(&timedOut), "");
        EXPECT_FALSE(timedOut) << "the host kept an idle connection open";
    }
}

TEST_F(HttpHostTest, StopClosesOpenConnectionsAndTheListener) {
    RawClient waiting(host_->Port());
    waiting.Send("GET /note.txt HTTP/1.1\r\n");
    EXPECT_EQ(Get("/note.txt").status, 200);  // the connection above is accepted by now
    unsigned short port = host_->Port();
    // Stopping with a half-sent request open must close that connection and the listener.
    StopHost();  // returns only when every coroutine has finished

    bool timedOut = true;
    EXPECT_EQ(waiting.ReadAll(&timedOut), "");
    EXPECT_FALSE(timedOut);
    RawClient late(port);
    // The listener is gone, so connecting to the old port is refused.
    EXPECT_FALSE(late.Connected());
}

}  // namespace
}  // namespace tarnix::server
