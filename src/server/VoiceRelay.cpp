// SPDX-License-Identifier: MIT
#include "server/VoiceRelay.h"

#include <algorithm>
#include <array>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>
#include <deque>

#include "server/Log.h"
#include "server/handlers/Handlers.h"
#include "voice/MediaStream.h"

namespace tarnix::server {

struct VoiceRelay::Link {
    explicit Link(asio::ip::tcp::socket s) : socket(std::move(s)), wake(socket.get_executor()) {}

    asio::ip::tcp::socket socket;
    asio::steady_timer wake;  // the writer sleeps on it while the queue is empty
    std::string address;
    // Set once admitted; valid while registered (the departure hook closes the link first).
    const Client* client = nullptr;
    const Room* room = nullptr;
    std::deque<FramePtr> queue;
    std::size_t frontWritten = 0;  // bytes of queue.front() already sent
    bool writing = false;          // queue.front() is being written
    bool closed = false;
};

namespace {

// A user ID as the handshake spells it: decimal digits only.
bool ParseId(std::string_view text, std::int64_t& id) {
    if (text.empty() || text.size() > 18) return false;
    id = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        id = id * 10 + (c - '0');
    }
    return id > 0;
}

}  // namespace

VoiceRelay::VoiceRelay(asio::any_io_executor executor, ChatServer& chat, const ServerConfig& config)
    : executor_(std::move(executor)), chat_(chat), config_(config) {
    chat_.Rooms().SetDepartureHook(
        [this](const Room& room, const Client& client) { Departed(room, client); });
}

VoiceRelay::~VoiceRelay() {
    chat_.Rooms().SetDepartureHook({});
    CloseAll();
}

asio::awaitable<void> VoiceRelay::Accept(asio::ip::tcp::acceptor& acceptor) {
    asio::steady_timer backoff(executor_);
    for (;;) {
        std::error_code ec;
        asio::ip::tcp::socket socket =
            co_await acceptor.async_accept(asio::redirect_error(asio::use_awaitable, ec));
        if (stopped_ || ec == asio::error::operation_aborted) co_return;
        if (ec) {
            backoff.expires_after(std::chrono::milliseconds(100));
            co_await backoff.async_wait(asio::redirect_error(asio::use_awaitable, ec));
            continue;
        }
        auto link = std::make_shared<Link>(std::move(socket));
        const auto remote = link->socket.remote_endpoint(ec);
        if (ec) continue;
        link->address = remote.address().to_string();
        link->socket.set_option(asio::ip::tcp::no_delay(true), ec);
        std::erase_if(pending_, [](const std::weak_ptr<Link>& w) { return w.expired(); });
        pending_.push_back(link);
        asio::co_spawn(
            executor_, [this, link]() { return Serve(link); }, asio::detached);
    }
}

asio::awaitable<void> VoiceRelay::Serve(LinkPtr link) {
    const std::string code = config_.mediaAccessCode;
    std::array<char, 65536> buffer;
    std::string head;
    std::error_code ec;

    // The handshake, within its time.
    asio::steady_timer deadline(executor_);
    deadline.expires_after(kHandshakeTimeout);
    deadline.async_wait([link](const std::error_code& e) {
        if (!e && !link->client) {
            std::error_code ignored;
            link->socket.close(ignored);
        }
    });
    MediaHandshakeParse parsed;
    while (parsed.status == MediaHandshakeParse::Status::Incomplete) {
        const std::size_t n = co_await link->socket.async_read_some(
            asio::buffer(buffer.data(), kMaxMediaHandshakeBytes),
            asio::redirect_error(asio::use_awaitable, ec));
        if (ec || stopped_) break;
        head.append(buffer.data(), n);
        parsed = ParseMediaHandshake(head, code);
    }
    deadline.cancel();
    if (parsed.status != MediaHandshakeParse::Status::Complete || !Admit(link, parsed.handshake)) {
        ++stats_.refused;
        LogPeer(LogLevel::Info, link->address,
                "voice connection from " + link->address + " refused at the handshake");
        Close(*link, nullptr);
        co_return;
    }
    asio::co_spawn(
        executor_, [this, link]() { return WriteLoop(link); }, asio::detached);

    // Packets. A header that is broken or too large for a voice payload ends the connection:
    // the client's bytes can no longer be cut into packets.
    MediaStreamReader reader(kMaxVoicePayload);
    const auto deliver = [&](std::string_view payload) {
        if (link->closed) return false;
        Relay(*link, payload);
        return true;
    };
    std::string_view rest = std::string_view(head).substr(parsed.used);
    while (!link->closed) {
        if (!rest.empty() && reader.Feed(rest, deliver).badHeader) {
            ++stats_.oversized;
            Close(*link, "a broken packet header");
            break;
        }
        const std::size_t n = co_await link->socket.async_read_some(
            asio::buffer(buffer), asio::redirect_error(asio::use_awaitable, ec));
        if (ec) break;
        rest = std::string_view(buffer.data(), n);
    }
    Close(*link, nullptr);
}

bool VoiceRelay::Admit(const LinkPtr& link, const MediaHandshake& handshake) {
    if (link->closed || stopped_) return false;
    std::int64_t id = 0;
    if (!ParseId(handshake.userId, id)) return false;
    Client* client = chat_.OnlineById(id);
    if (!client || !ChatServer::Alive(*client) || !client->loggedOn) return false;
    if (client->account.nickname != handshake.nickname) return false;
    if (client->conn->RemoteAddress() != link->address) return false;
    Room* room = chat_.Rooms().Find(handshake.room);
    if (!room || !room->Find(*client)) return false;
    // One voice connection per user: a new one replaces the old (a client reconnecting).
    if (auto it = byClient_.find(client); it != byClient_.end()) {
        const LinkPtr old = it->second;
        Close(*old, "replaced by a new voice connection");
    }
    link->client = client;
    link->room = room;
    // Packets go out at once when the socket takes them (Enqueue); only the rest waits.
    std::error_code ec;
    link->socket.non_blocking(true, ec);
    byClient_[client] = link;
    byRoom_[room].push_back(link);
    std::erase_if(pending_,
                  [&](const std::weak_ptr<Link>& w) { return w.expired() || w.lock() == link; });
    return true;
}

void VoiceRelay::Relay(Link& from, std::string_view payload) {
    const Client* holder = from.room->floor.Holder();
    if (holder != from.client || !MayTalk(from.client->account)) {
        ++stats_.dropped;
        return;
    }
    ++stats_.relayed;
    auto it = byRoom_.find(from.room);
    if (it == byRoom_.end() || it->second.size() < 2) return;
    // One copy for everyone.
    const FramePtr packet = std::make_shared<const std::string>(MediaPacket(payload));
    for (const LinkPtr& to : it->second)
        if (to.get() != &from) Enqueue(*to, packet);
}

void VoiceRelay::Enqueue(Link& to, const FramePtr& packet) {
    if (to.closed) return;
    if (to.queue.empty() && !to.writing) {
        // An idle listener: hand the packet to the socket now, so that a burst read from the
        // holder in one go does not overflow a queue the writer has had no turn to drain.
        std::error_code ec;
        const std::size_t n = to.socket.write_some(asio::buffer(*packet), ec);
        if (!ec && n == packet->size()) return;
        to.queue.push_back(packet);
        to.frontWritten = ec ? 0 : n;
        to.wake.cancel();
        return;
    }
    const std::size_t limit = static_cast<std::size_t>(std::max(1, config_.voiceQueuePackets));
    // A packet partly sent or being written stays: cutting it would break the stream.
    const std::size_t first = (to.writing || to.frontWritten > 0) ? 1 : 0;
    while (to.queue.size() > first && to.queue.size() - first >= limit) {
        to.queue.erase(to.queue.begin() + static_cast<std::ptrdiff_t>(first));
        ++stats_.overflow;
    }
    to.queue.push_back(packet);
    if (!to.writing) to.wake.cancel();
}

asio::awaitable<void> VoiceRelay::WriteLoop(LinkPtr link) {
    std::error_code ec;
    while (!link->closed) {
        if (link->queue.empty()) {
            link->wake.expires_at(asio::steady_timer::time_point::max());
            co_await link->wake.async_wait(asio::redirect_error(asio::use_awaitable, ec));
            continue;
        }
        link->writing = true;
        const FramePtr packet = link->queue.front();
        co_await asio::async_write(link->socket, asio::buffer(*packet) + link->frontWritten,
                                   asio::redirect_error(asio::use_awaitable, ec));
        link->writing = false;
        if (ec || link->closed) break;
        link->queue.pop_front();
        link->frontWritten = 0;
    }
    Close(*link, nullptr);
}

void VoiceRelay::Close(Link& link, const char* why) {
    if (link.closed) return;
    link.closed = true;
    if (why)
        LogPeer(LogLevel::Debug, link.address,
                "closing voice connection from " + link.address + ": " + why);
    std::error_code ec;
    link.socket.close(ec);
    link.wake.cancel();
    std::deque<FramePtr>().swap(link.queue);
    if (!link.client) return;
    if (auto it = byClient_.find(link.client); it != byClient_.end() && it->second.get() == &link)
        byClient_.erase(it);
    if (auto it = byRoom_.find(link.room); it != byRoom_.end()) {
        std::erase_if(it->second, [&](const LinkPtr& l) { return l.get() == &link; });
        if (it->second.empty()) byRoom_.erase(it);
    }
}

void VoiceRelay::Departed(const Room& room, const Client& client) {
    auto it = byClient_.find(&client);
    if (it == byClient_.end() || it->second->room != &room) return;
    const LinkPtr link = it->second;
    Close(*link, "left the room");
}

void VoiceRelay::CloseAll() {
    stopped_ = true;
    std::vector<LinkPtr> all;
    for (const auto& [client, link] : byClient_) all.push_back(link);
    for (const auto& w : pending_)
        if (LinkPtr l = w.lock()) all.push_back(l);
    for (const LinkPtr& link : all) Close(*link, nullptr);
    pending_.clear();
}

}  // namespace tarnix::server
