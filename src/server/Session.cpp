// SPDX-License-Identifier: MIT
#include "server/Session.h"

#include <array>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/redirect_error.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>
#include <vector>

#include "protocol/FrameReassembler.h"
#include "server/DrainingRead.h"
#include "server/Log.h"

namespace tarnix::server {

namespace {
// One write carries at most this much; a longer queue goes out in several writes.
constexpr std::size_t kMaxBatch = 256 * 1024;
constexpr std::size_t kKeepBatch = 8 * 1024;
// A session that held this much is followed by handing free memory back to the system.
constexpr std::size_t kMuchMemory = 1 << 20;
using Clock = std::chrono::steady_clock;
}  // namespace

Session::Session(asio::ip::tcp::socket socket, ChatServer& server, const ServerConfig& config)
    : socket_(std::move(socket)),
      wake_(socket_.get_executor()),
      deadline_(socket_.get_executor()),
      server_(server),
      config_(config) {
    std::error_code ec;
    auto remote = socket_.remote_endpoint(ec);
    if (!ec) remote_ = remote.address().to_string();
    auto local = socket_.local_endpoint(ec);
    if (!ec) local_ = local.address().to_string();
    socket_.set_option(asio::ip::tcp::no_delay(true), ec);
}

void Session::Start() {
    auto self = shared_from_this();
    // The client record points at this session; the session holds its client only in the
    // read loop's frame, so no cycle outlives the loop or a stopped event loop.
    ClientPtr client = server_.Attach(self);
    asio::co_spawn(
        socket_.get_executor(), [self, client]() { return self->ReadLoop(client); },
        asio::detached);
    asio::co_spawn(
        socket_.get_executor(), [self]() { return self->WriteLoop(); }, asio::detached);
}

asio::awaitable<void> Session::ReadLoop(ClientPtr client) {
    // Before logon only small frames are read, and logon must come within its time.
    FrameReassembler frames(config_.maxLogonFrameBytes);
    bool loggedOn = false;
    const Clock::time_point logonBy =
        Clock::now() + std::chrono::milliseconds(config_.logonTimeoutMs);
    SetDeadline(logonBy, "no logon in time");
    std::vector<std::string> bodies;
    std::array<char, 16384> buffer;
    std::error_code ec;
    while (!closing_) {
        const std::size_t n =
            co_await socket_.async_read_some(DrainingBuffer(buffer.data(), buffer.size()),
                                             asio::redirect_error(asio::use_awaitable, ec));
        if (ec) break;
        const bool wasIdle = frames.Idle();
        bodies.clear();
        const FrameReassembler::Status status =
            frames.Feed(std::string_view(buffer.data(), n), bodies);
        if (!bodies.empty()) {
            // Only whole frames count as hearing from the client: a trickle of bytes does not.
            client->lastHeard = Clock::now();
            if (bodies.back().size() >= kMuchMemory) heldMuch_ = true;
        }
        for (std::string& body : bodies) {
            if (closing_ || !client->open) break;
            co_await server_.HandleBody(client, std::move(body));
        }
        if (!loggedOn && client->loggedOn) {
            loggedOn = true;
            frames.SetMaxBody(config_.maxFrameBytes);
        }
        if (status != FrameReassembler::Status::Ok) {
            LogPeer(
                LogLevel::Info, remote_,
                std::string("dropping session from ") + remote_ +
                    (status == FrameReassembler::Status::TooLarge ? ": frame over the size limit"
                                                                  : ": not a frame header"));
            break;
        }
        // A frame begun must be finished in time; before logon the logon time still holds.
        Clock::time_point by = loggedOn ? Clock::time_point::max() : logonBy;
        if (!frames.Idle()) {
            const Clock::time_point frameBy =
                wasIdle || !bodies.empty()
                    ? Clock::now() + std::chrono::milliseconds(config_.frameTimeoutMs)
                    : deadlineAt_;
            by = std::min(by, frameBy);
        }
        if (by != deadlineAt_)
            SetDeadline(by, frames.Idle() ? "no logon in time" : "frame not finished in time");
    }
    SetDeadline(Clock::time_point::max(), "");
    server_.Detach(client);
    if (!closeAfterFlush_) Close();
    if (heldMuch_) server_.ReleaseMemorySoon();
}

void Session::SetDeadline(Clock::time_point when, const char* why) {
    deadlineAt_ = when;
    deadlineWhy_ = why;
    if (when == Clock::time_point::max()) {
        deadline_.cancel();
        return;
    }
    deadline_.expires_at(when);
    deadline_.async_wait([weak = weak_from_this()](const std::error_code& ec) {
        auto self = weak.lock();
        if (ec || !self || self->closing_) return;
        LogPeer(LogLevel::Info, self->remote_,
                "dropping session from " + self->remote_ + ": " + self->deadlineWhy_);
        self->Close();
    });
}

asio::awaitable<void> Session::WriteLoop() {
    std::string batch;
    std::vector<std::function<void()>> callbacks;
    std::error_code ec;
    while (!closing_) {
        const auto bulkDelay = server_.BulkDelay();
        if (queue_.empty() && closeAfterFlush_) break;
        if (queue_.empty() || (!urgentQueued_ && !closeAfterFlush_ && bulkDelay.count() > 0)) {
            // Idle, or only bulk frames queued: wait for an urgent frame or the batch time.
            writerWaiting_ = true;
            if (queue_.empty())
                wake_.expires_at(asio::steady_timer::time_point::max());
            else
                wake_.expires_after(bulkDelay);
            const bool hadBulk = !queue_.empty();
            co_await wake_.async_wait(asio::redirect_error(asio::use_awaitable, ec));
            writerWaiting_ = false;
            // A timer that ran out means the bulk frames have waited long enough.
            if (!(hadBulk && !ec)) continue;
        }
        urgentQueued_ = false;
        batch.clear();
        callbacks.clear();
        // A large frame goes out on its own from the shared copy: copying megabytes into
        // the batch would hold up every other session.
        FramePtr whole;
        bool cut = false;
        while (!queue_.empty()) {
            Item& item = queue_.front();
            const bool large = item.frame->size() >= kMaxBatch;
            if (batch.size() >= kMaxBatch || (large && !batch.empty())) {
                cut = true;
                break;
            }
            if (large)
                whole = item.frame;
            else
                batch += *item.frame;
            queuedBytes_ -= item.frame->size();
            server_.QueueChanged(-static_cast<std::ptrdiff_t>(item.frame->size()));
            if (item.onWritten) callbacks.push_back(std::move(item.onWritten));
            queue_.pop_front();
            if (whole) {
                cut = !queue_.empty();
                break;
            }
        }
        // Chosen outside the co_await: GCC 12 evaluates both arms of a conditional in one.
        asio::const_buffer out = asio::buffer(batch);
        if (whole) out = asio::buffer(*whole);
        co_await asio::async_write(socket_, out, asio::redirect_error(asio::use_awaitable, ec));
        whole.reset();
        if (ec || closing_) break;
        for (auto& callback : callbacks) callback();
        // Thousands of idle sessions should not each keep the largest batch they ever sent.
        if (batch.capacity() > kKeepBatch) std::string().swap(batch);
        // The rest of a queue cut at the batch size goes on at once; frames queued while
        // the write was under way wait as usual.
        if (cut) urgentQueued_ = true;
    }
    Close();
}

void Session::DropQueue() {
    server_.QueueChanged(-static_cast<std::ptrdiff_t>(queuedBytes_));
    queuedBytes_ = 0;
    std::deque<Item>().swap(queue_);
}

void Session::Send(FramePtr frame, std::function<void()> onWritten, bool urgent) {
    if (closing_ || closeAfterFlush_) return;
    const std::size_t size = frame->size();
    if (queuedBytes_ + size > config_.maxQueueBytes) {
        LogPeer(LogLevel::Warning, remote_,
                "dropping session from " + remote_ + ": it does not read");
        Close();
        return;
    }
    const bool wasEmpty = queue_.empty();
    queue_.push_back({std::move(frame), std::move(onWritten)});
    queuedBytes_ += size;
    if (queuedBytes_ >= kMuchMemory) heldMuch_ = true;
    // Over the limit of all queues together, this or another session may be closed here.
    server_.QueueChanged(static_cast<std::ptrdiff_t>(size));
    if (closing_) return;
    // Wake the writer for an urgent frame, or when the first bulk frame starts its wait.
    if (urgent) urgentQueued_ = true;
    if (writerWaiting_ && (urgent || wasEmpty)) wake_.cancel();
}

void Session::CloseAfterFlush() {
    if (closing_) return;
    closeAfterFlush_ = true;
    if (writerWaiting_) wake_.cancel();
}

void Session::Close() {
    if (closing_) return;
    closing_ = true;
    std::error_code ec;
    socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    socket_.close(ec);
    deadline_.cancel();
    // The batch in flight is the writer's own copy, so the queue can go at once.
    DropQueue();
    wake_.cancel();
}

}  // namespace tarnix::server
