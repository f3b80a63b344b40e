// SPDX-License-Identifier: MIT
#include "server/ChatServer.h"

#include <asio/co_spawn.hpp>
#include <asio/use_awaitable.hpp>

#include "protocol/Envelope.h"
#include "protocol/pub.h"
#include "server/Log.h"
#include "server/PasswordHash.h"
#include "server/handlers/CommandRules.h"
#include "server/handlers/Handlers.h"

namespace tarnix::server {

ChatServer::ChatServer(asio::any_io_executor executor, Store& store, const ServerConfig& config,
                       asio::thread_pool* hashPool)
    : executor_(executor),
      store_(store),
      config_(config),
      hashPool_(hashPool),
      keys_(config.keyPoolSize, config.keyPoolRefreshEvery, config.envelope),
      flushTimer_(executor),
      keepAlive_(std::make_shared<const std::string>(KeepAliveFrame())) {
    rooms_.Load(store_.RoomGroups(), store_.PermanentRooms());
}

ChatServer::~ChatServer() { store_.FlushHistory(); }

const std::string& ChatServer::KeepAliveFrame() {
    static const std::string frame =
        std::string(1, FrameMarker) + "0000003" + cmd::Encode(cmd::KeepAliveToClient{});
    return frame;
}

// ---- Sessions -------------------------------------------------------------------------

ClientPtr ChatServer::Attach(std::shared_ptr<Connection> conn) {
    auto client = std::make_shared<Client>();
    client->conn = std::move(conn);
    clients_.insert(client);
    return client;
}

void ChatServer::Detach(const ClientPtr& client) {
    if (!client->open) return;
    client->open = false;
    clients_.erase(client);
    if (client->dropped)
        Log(LogLevel::Info, "session " + client->account.nickname + " had " +
                                std::to_string(client->dropped) + " dropped commands");
    if (!client->loggedOn) return;
    client->loggedOn = false;
    auto it = byName_.find(client->folded);
    if (it == byName_.end() || it->second != client) return;  // replaced by a newer logon
    LeaveRooms(*this, *client);
    byName_.erase(it);
    byId_.erase(client->account.id);
    BroadcastOffline(client->account);
}

asio::awaitable<void> ChatServer::HandleBody(ClientPtr client, std::string body) {
    ++stats_.frames;
    const std::string text = DecodeFrameBody(body, keys_.Constants());
    const auto& rules = CommandRules();
    CommandReader reader;
    std::size_t pos = 0;
    while (client->open && reader.Open(text, pos)) {
        const std::string_view command = std::string_view(text).substr(pos, reader.End() - pos);
        pos = reader.End();
        ++stats_.commands;
        auto it = rules.find(reader.Name());
        if (it == rules.end()) {
            Drop(*client, "unknown command");
            continue;
        }
        const CommandRule& rule = it->second;
        if (rule.needsLogon && !client->loggedOn) {
            Drop(*client, "not logged on");
            continue;
        }
        if (rule.needsLogon && client->account.type < rule.minType) {
            Drop(*client, "not allowed");
            continue;
        }
        // The rule's runner checks the own-nickname field once the request is decoded.
        if (rule.sync) {
            rule.sync(*this, *client, command);
        } else {
            co_await rule.async(*this, client, command);
        }
    }
}

void ChatServer::Drop(Client& client, std::string_view why) {
    ++client.dropped;
    ++stats_.dropped;
    if (GetLogLevel() <= LogLevel::Debug)
        Log(LogLevel::Debug,
            "dropped a command from " + client.conn->RemoteAddress() + ": " + std::string(why));
}

// ---- Sending --------------------------------------------------------------------------

FramePtr ChatServer::Wrap(std::string_view text) {
    return std::make_shared<const std::string>(keys_.Wrap(text));
}

void ChatServer::SendFrame(Client& client, FramePtr frame, std::function<void()> onWritten,
                           bool urgent) {
    if (!client.open || !frame || frame->empty()) return;
    client.conn->Send(std::move(frame), std::move(onWritten), urgent);
}

void ChatServer::Send(Client& client, std::string_view text) {
    if (!client.open) return;
    SendFrame(client, Wrap(text));
}

void ChatServer::SendMany(Client& client, const std::vector<std::string>& commands) {
    std::string text;
    for (const std::string& c : commands) {
        if (!text.empty() && text.size() + c.size() > kBatchText) {
            Send(client, text);
            text.clear();
        }
        text += c;
    }
    if (!text.empty()) Send(client, text);
}

asio::awaitable<bool> ChatServer::VerifyOff(std::string password, std::string record) {
    if (!hashPool_) co_return VerifyPassword(password, record);
    co_return co_await asio::co_spawn(
        hashPool_->get_executor(),
        [&]() -> asio::awaitable<bool> { co_return VerifyPassword(password, record); },
        asio::use_awaitable);
}

asio::awaitable<std::string> ChatServer::HashOff(std::string password) {
    const int iterations = config_.pbkdf2Iterations;
    if (!hashPool_) co_return HashPassword(password, iterations);
    co_return co_await asio::co_spawn(
        hashPool_->get_executor(),
        [&]() -> asio::awaitable<std::string> { co_return HashPassword(password, iterations); },
        asio::use_awaitable);
}

// ---- Presence -------------------------------------------------------------------------

cmd::OnLine ChatServer::Presence(const Account& a) {
    // Type and restrictions are not read by the client; they are there for tools that
    // want them.
    return {.nickname = a.nickname,
            .country = a.country,
            .sex = a.sex,
            .age = std::to_string(a.age),
            .type = std::to_string(a.type),
            .restrictions = a.restrictions,
            .color = std::to_string(a.color),
            .userId = std::to_string(a.id)};
}

Client* ChatServer::FindOnline(std::string_view nickname) {
    auto it = byName_.find(AsciiLower(nickname));
    return it == byName_.end() ? nullptr : it->second.get();
}

Client* ChatServer::OnlineById(std::int64_t id) {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second.get();
}

bool ChatServer::GoOnline(const ClientPtr& client, const Account& account) {
    const std::string folded = AsciiLower(account.nickname);
    bool takeover = false;
    if (auto it = byName_.find(folded); it != byName_.end()) {
        // A second logon of the same nickname: the older session learns why and ends.
        ClientPtr old = it->second;
        LeaveRooms(*this, *old);
        Send(*old, cmd::Encode(cmd::AlreadyLogin{}));
        old->loggedOn = false;
        old->conn->CloseAfterFlush();
        byName_.erase(it);
        byId_.erase(old->account.id);
        takeover = true;
    }
    client->loggedOn = true;
    client->account = account;
    client->folded = folded;
    byName_[folded] = client;
    byId_[account.id] = client;
    return takeover;
}

void ChatServer::BroadcastOnline(const Client& client) {
    const cmd::OnLine presence = Presence(client.account);
    std::string online = cmd::Encode(presence);
    FramePtr plain = Wrap(online);
    cmd::Append(online, cmd::CLOnLine{presence});
    FramePtr listed = Wrap(online);
    std::unordered_set<std::int64_t> holders;
    for (std::int64_t id : store_.ContactHolders(client.account.id)) holders.insert(id);
    for (auto& [folded, other] : byName_) {
        if (other.get() == &client) continue;
        SendFrame(*other, holders.count(other->account.id) ? listed : plain, {}, false);
    }
}

void ChatServer::BroadcastOffline(const Account& account) {
    FramePtr plain = Wrap(cmd::Encode(cmd::OffLine{account.nickname}));
    FramePtr listed =
        Wrap(cmd::Encode(cmd::CLOffLine{account.nickname, std::to_string(account.id)}));
    std::unordered_set<std::int64_t> holders;
    for (std::int64_t id : store_.ContactHolders(account.id)) holders.insert(id);
    for (auto& [folded, other] : byName_)
        SendFrame(*other, holders.count(other->account.id) ? listed : plain, {}, false);
}

void ChatServer::RenameOnline(Client& client, const std::string& nickname) {
    const std::string oldFolded = client.folded;
    ClientPtr keep = byName_[oldFolded];
    byName_.erase(oldFolded);
    BroadcastOffline(client.account);
    client.account.nickname = nickname;
    client.folded = AsciiLower(nickname);
    byName_[client.folded] = keep;
    BroadcastOnline(client);
}

// ---- History --------------------------------------------------------------------------

void ChatServer::RecordMessage(const Account& from, const Account& to, std::string_view html) {
    ++stats_.relayed;
    store_.QueueHistory(from.id, from.nickname, to.id, to.nickname, html);
    ScheduleFlush();
}

void ChatServer::ScheduleFlush() {
    if (config_.historyFlushMs <= 0) {
        store_.FlushHistory();
        return;
    }
    if (flushArmed_) return;
    flushArmed_ = true;
    flushTimer_.expires_after(std::chrono::milliseconds(config_.historyFlushMs));
    flushTimer_.async_wait([this](const std::error_code& ec) {
        flushArmed_ = false;
        if (!ec) store_.FlushHistory();
    });
}

void ChatServer::Flush() {
    flushTimer_.cancel();
    store_.FlushHistory();
    if (rooms_.PendingBannerEvents() > 0) store_.AddBannerCounts(rooms_.TakeBannerCounts());
}

// ---- Timers and stop ------------------------------------------------------------------

std::chrono::milliseconds ChatServer::BulkDelay() const {
    if (config_.presenceBatchMs <= 0) return std::chrono::milliseconds(0);
    const long long spread = static_cast<long long>(byName_.size()) * 1000 /
                             std::max(1, config_.presenceWritesPerSecond);
    return std::chrono::milliseconds(std::max<long long>(config_.presenceBatchMs, spread));
}

void ChatServer::CloseAll() {
    std::vector<ClientPtr> all(clients_.begin(), clients_.end());
    byName_.clear();
    byId_.clear();
    for (const ClientPtr& c : all) {
        c->loggedOn = false;
        if (c->conn) c->conn->Close();
    }
}

void ChatServer::KeepAliveTick() {
    const auto now = std::chrono::steady_clock::now();
    const auto limit = std::chrono::milliseconds(config_.keepAliveIntervalMs) * 3;
    std::vector<ClientPtr> silent;
    for (const ClientPtr& c : clients_) {
        // A client whose logon is still being hashed is not read meanwhile, so its answers
        // to keep-alives wait in the socket: that is not silence.
        if (c->busy) c->lastHeard = now;
        if (now - c->lastHeard >= limit)
            silent.push_back(c);
        else
            SendFrame(*c, keepAlive_, {}, false);
    }
    for (const ClientPtr& c : silent) {
        Log(LogLevel::Info,
            "closing silent session " + c->account.nickname + " from " + c->conn->RemoteAddress());
        c->conn->Close();
        Detach(c);
    }
}

}  // namespace tarnix::server
