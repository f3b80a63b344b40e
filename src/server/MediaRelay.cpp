// SPDX-License-Identifier: MIT
#include "server/MediaRelay.h"

#include <algorithm>
#include <array>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/redirect_error.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>

#include "server/DrainingRead.h"
#include "server/Log.h"

namespace tarnix::server {

namespace {

// A user ID as the handshake spells it: decimal digits only.
bool ParseId(std::string_view text, std::int64_t& id) {
    // At most 18 digits keeps id * 10 + digit below the int64 maximum. An empty field or an ID of
    // zero is refused.
    if (text.empty() || text.size() > 18) return false;
    id = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        id = id * 10 + (c - '0');
    }
    return id > 0;
}

}  // namespace

MediaRelay::Link::Link(asio::ip::tcp::socket s, std::size_t maxPayload)
    : socket(std::move(s)), wake(socket.get_executor()), reader(maxPayload) {}

MediaRelay::MediaRelay(asio::any_io_executor executor, ChatServer& chat, const ServerConfig& config,
                       std::string kind, std::size_t maxPayload)
    : chat_(chat),
      config_(config),
      executor_(std::move(executor)),
      kind_(std::move(kind)),
      maxPayload_(maxPayload) {
    // The hook is keyed on this relay, and the destructor removes it by the same key.
    chat_.Rooms().AddDepartureHook(
        this, [this](const Room& room, const Client& client) { Departed(room, client); });
}

MediaRelay::~MediaRelay() {
    // The hook is removed before the links are closed, so Departed cannot be invoked during
    // destruction.
    chat_.Rooms().RemoveDepartureHook(this);
    CloseAll();
}

asio::awaitable<void> MediaRelay::Accept(asio::ip::tcp::acceptor& acceptor) {
    asio::steady_timer backoff(executor_);
    for (;;) {
        std::error_code ec;
        asio::ip::tcp::socket socket =
            co_await acceptor.async_accept(asio::redirect_error(asio::use_awaitable, ec));
        // stopped_ or an aborted accept (the acceptor was closed) ends the loop. Any other accept
        // error waits 100 ms and tries again.
        if (stopped_ || ec == asio::error::operation_aborted) co_return;
        if (ec) {
            backoff.expires_after(std::chrono::milliseconds(100));
            co_await backoff.async_wait(asio::redirect_error(asio::use_awaitable, ec));
            continue;
        }
        auto link = std::make_shared<Link>(std::move(socket), maxPayload_);
        // If the peer is already gone, reading its endpoint fails, and the socket is simply
        // dropped.
        const auto remote = link->socket.remote_endpoint(ec);
        if (ec) continue;
        link->address = remote.address().to_string();
        link->socket.set_option(asio::ip::tcp::no_delay(true), ec);
        // pending_ holds weak references, so CloseAll can reach links still in their handshake
        // without keeping them alive. Expired references are pruned on each accept.
        std::erase_if(pending_, [](const std::weak_ptr<Link>& w) { return w.expired(); });
        pending_.push_back(link);
        asio::co_spawn(
            executor_, [this, link]() { return Serve(link); }, asio::detached);
    }
}

asio::awaitable<void> MediaRelay::Serve(LinkPtr link) {
    // Handshake reads use at most kMaxMediaHandshakeBytes of this buffer; later reads use all 64
    // KiB.
    std::array<char, 65536> buffer;
    std::string head;
    std::error_code ec;

    // The handshake, within its time.
    asio::steady_timer deadline(executor_);
    deadline.expires_after(kHandshakeTimeout);
    // The timer closes the socket only if the link was not admitted by then, and closing makes the
    // pending read fail. The captured shared_ptr keeps the Link alive until the handler runs.
    deadline.async_wait([link](const std::error_code& e) {
        if (!e && !link->client) {
            std::error_code ignored;
            link->socket.close(ignored);
        }
    });
    MediaHandshakeParse parsed;
    // Each read is appended to head, and the whole head is parsed again until the parse is
    // Complete or reports a failure. A read error or a stop leaves it Incomplete.
    while (parsed.status == MediaHandshakeParse::Status::Incomplete) {
        const std::size_t n = co_await link->socket.async_read_some(
            asio::buffer(buffer.data(), kMaxMediaHandshakeBytes),
            asio::redirect_error(asio::use_awaitable, ec));
        if (ec || stopped_) break;
        head.append(buffer.data(), n);
        parsed = ParseHandshake(head);
    }
    // After cancel, the handler sees an error and leaves the socket alone.
    deadline.cancel();
    if (parsed.status != MediaHandshakeParse::Status::Complete || !Admit(link, parsed.handshake)) {
        ++stats_.refused;
        LogPeer(LogLevel::Info, link->address,
                kind_ + " connection from " + link->address + " refused at the handshake");
        Close(*link, nullptr);
        co_return;
    }
    // The writer starts only after admission, so a refused link never has a WriteLoop.
    asio::co_spawn(
        executor_, [this, link]() { return WriteLoop(link); }, asio::detached);

    // What a client sends that cannot be cut into messages ends its connection.
    std::string_view rest = std::string_view(head).substr(parsed.used);
    while (!link->closed) {
        // Bytes that arrived in the same read as the handshake are consumed before the next read.
        if (!rest.empty() && !Consume(*link, rest)) {
            ++stats_.oversized;
            Close(*link, "a broken or too large message");
            break;
        }
        const std::size_t n =
            co_await link->socket.async_read_some(DrainingBuffer(buffer.data(), buffer.size()),
                                                  asio::redirect_error(asio::use_awaitable, ec));
        if (ec) break;
        rest = std::string_view(buffer.data(), n);
    }
    // Close returns at once on a link already closed, so reaching here after an earlier Close is
    // harmless.
    Close(*link, nullptr);
}

bool MediaRelay::Admit(const LinkPtr& link, const MediaHandshake& handshake) {
    if (link->closed || stopped_) return false;
    std::int64_t id = 0;
    if (!ParseId(handshake.userId, id)) return false;
    Client* client = chat_.OnlineById(id);
    if (!client || !ChatServer::Alive(*client) || !client->loggedOn) return false;
    if (client->account.nickname != handshake.nickname) return false;
    // The media connection must come from the same address as the chat connection it names.
    if (client->conn->RemoteAddress() != link->address) return false;
    Room* room = chat_.Rooms().Find(handshake.room);
    if (!room || !room->Find(*client)) return false;
    // One connection per user: a new one replaces the old (a client reconnecting).
    if (auto it = byClient_.find(client); it != byClient_.end()) {
        const LinkPtr old = it->second;
        Close(*old, ("replaced by a new " + kind_ + " connection").c_str());
    }
    link->client = client;
    link->room = room;
    // Packets go out at once when the socket takes them (Enqueue); only the rest waits.
    std::error_code ec;
    // Non-blocking mode makes Enqueue's write_some return would_block instead of stalling the chat
    // executor.
    link->socket.non_blocking(true, ec);
    byClient_[client] = link;
    byRoom_[room].push_back(link);
    // Once admitted, the link is tracked by byClient_ and byRoom_ and no longer in pending_.
    std::erase_if(pending_,
                  [&](const std::weak_ptr<Link>& w) { return w.expired() || w.lock() == link; });
    return true;
}

const std::vector<MediaRelay::LinkPtr>& MediaRelay::LinksOf(const Room* room) const {
    // A static empty vector lets callers get a reference whether or not the room has links.
    static const std::vector<LinkPtr> none;
    const auto it = byRoom_.find(room);
    return it == byRoom_.end() ? none : it->second;
}

void MediaRelay::Enqueue(Link& to, const FramePtr& packet) {
    if (to.closed) return;
    if (to.queue.empty() && !to.writing) {
        // An idle receiver: hand the packet to the socket now, so that a burst read from the
        // sender in one go does not overflow a queue the writer has had no turn to drain.
        std::error_code ec;
        const std::size_t n = to.socket.write_some(asio::buffer(*packet), ec);
        // A complete write needs no queue. After a partial write, the rest is queued with
        // frontWritten set to the bytes sent. After an error, the whole packet is queued. In both
        // cases the writer is woken by cancelling its timer.
        if (!ec && n == packet->size()) return;
        to.queue.push_back(packet);
        to.frontWritten = ec ? 0 : n;
        to.wake.cancel();
        return;
    }
    const std::size_t limit = std::max<std::size_t>(1, QueueLimit());
    // A packet partly sent or being written stays: cutting it would break the stream.
    const std::size_t first = (to.writing || to.frontWritten > 0) ? 1 : 0;
    // Example with limit 4 while the front is being written and the queue holds 5: the oldest
    // waiting packet (index 1) is dropped, leaving 4, then the new one is pushed. At most limit
    // packets wait behind the front.
    while (to.queue.size() > first && to.queue.size() - first >= limit) {
        to.queue.erase(to.queue.begin() + static_cast<std::ptrdiff_t>(first));
        ++stats_.overflow;
    }
    to.queue.push_back(packet);
    // A writer that is busy loops back to the queue by itself, so only an idle one needs waking.
    if (!to.writing) to.wake.cancel();
}

asio::awaitable<void> MediaRelay::WriteLoop(LinkPtr link) {
    std::error_code ec;
    while (!link->closed) {
        if (link->queue.empty()) {
            // The expiry is set to the maximum time point, so only a cancel from Enqueue or Close
            // wakes the writer.
            link->wake.expires_at(asio::steady_timer::time_point::max());
            co_await link->wake.async_wait(asio::redirect_error(asio::use_awaitable, ec));
            continue;
        }
        link->writing = true;
        const FramePtr packet = link->queue.front();
        // The offset skips the bytes that Enqueue already sent directly.
        co_await asio::async_write(link->socket, asio::buffer(*packet) + link->frontWritten,
                                   asio::redirect_error(asio::use_awaitable, ec));
        link->writing = false;
        // If Close ran during the write, it already emptied the queue, so nothing may be popped.
        if (ec || link->closed) break;
        link->queue.pop_front();
        link->frontWritten = 0;
    }
    Close(*link, nullptr);
}

void MediaRelay::Close(Link& link, const char* why) {
    if (link.closed) return;
    link.closed = true;
    if (why)
        LogPeer(LogLevel::Debug, link.address,
                "closing " + kind_ + " connection from " + link.address + ": " + why);
    std::error_code ec;
    link.socket.close(ec);
    link.wake.cancel();
    // Swapping with empty containers releases their memory, not just their contents.
    std::deque<FramePtr>().swap(link.queue);
    link.reader.Reset();
    std::string().swap(link.control);
    if (!link.client) return;
    // A link's entry is removed only if it still points to this link, so a replaced link never
    // unregisters its replacement.
    if (auto it = byClient_.find(link.client); it != byClient_.end() && it->second.get() == &link)
        byClient_.erase(it);
    if (auto it = byRoom_.find(link.room); it != byRoom_.end()) {
        std::erase_if(it->second, [&](const LinkPtr& l) { return l.get() == &link; });
        if (it->second.empty()) byRoom_.erase(it);
    }
}

void MediaRelay::Departed(const Room& room, const Client& client) {
    // The connection is closed only if it belongs to the room being left. Left is called in every
    // case.
    if (auto it = byClient_.find(&client); it != byClient_.end() && it->second->room == &room) {
        const LinkPtr link = it->second;
        Close(*link, "left the room");
    }
    Left(room, client);
}

void MediaRelay::CloseAll() {
    stopped_ = true;
    std::vector<LinkPtr> all;
    // Links are collected first because Close erases from byClient_ and byRoom_ while they would
    // be iterated.
    for (const auto& [client, link] : byClient_) all.push_back(link);
    for (const auto& w : pending_)
        if (LinkPtr l = w.lock()) all.push_back(l);
    for (const LinkPtr& link : all) Close(*link, nullptr);
    pending_.clear();
}

}  // namespace tarnix::server
