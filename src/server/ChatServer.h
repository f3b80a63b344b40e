// SPDX-License-Identifier: MIT
// The chat logic of tarnixd: who is online, and what each command does. Runs on one
// executor; only password hashing leaves it (for a thread pool) and comes back.
// Every command is checked before it acts: the client must be logged on (except Login,
// NewUser and p), a field that names the own nickname must be the client's own, and the
// command must be allowed to the client's user type. Anything else is dropped and counted.
#pragma once

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <asio/steady_timer.hpp>
#include <asio/thread_pool.hpp>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "protocol/pub.h"
#include "server/Config.h"
#include "server/Connection.h"
#include "server/KeyPool.h"
#include "server/Store.h"

namespace tarnix::server {

struct Client {
    std::shared_ptr<Connection> conn;
    bool open = true;
    bool loggedOn = false;
    bool busy = false;   // a logon or registration is being hashed
    Account account;     // valid while loggedOn
    std::string folded;  // nickname folded for lookups
    std::chrono::steady_clock::time_point lastHeard = std::chrono::steady_clock::now();
    std::uint64_t dropped = 0;
    // Senders (folded) whose messages this client got and has not yet confirmed; only
    // they may receive a delivery receipt from it.
    std::unordered_map<std::string, int> awaitingReceipt;
    // Users (folded) who offered this client a file that it has not yet answered.
    std::unordered_set<std::string> offersFrom;
    // The last nickname change this client made (old folded, new nickname), so the photo
    // that follows in the same transmission still finds its account.
    std::string renamedFrom, renamedTo;
};
using ClientPtr = std::shared_ptr<Client>;

struct ServerStats {
    std::uint64_t frames = 0;
    std::uint64_t commands = 0;
    std::uint64_t dropped = 0;
    std::uint64_t relayed = 0;
};

class ChatServer {
public:
    // hashPool may be null: hashing then runs inline (tests, fuzzing).
    ChatServer(asio::any_io_executor executor, Store& store, const ServerConfig& config,
               asio::thread_pool* hashPool);
    ~ChatServer();

    ClientPtr Attach(std::shared_ptr<Connection> conn);
    // The connection is gone: the user goes offline. Safe to call more than once.
    void Detach(const ClientPtr& client);
    // One reassembled frame body from the client: decode, split, handle in order.
    asio::awaitable<void> HandleBody(ClientPtr client, std::string body);

    // Sends the keep-alive to every client and closes those silent for three intervals.
    void KeepAliveTick();
    // Writes what is pending to the store (history batch).
    void Flush();
    // Closes every connection (server stop); nobody is told about anybody.
    void CloseAll();

    // How long a session holds frames that are not urgent before writing them.
    std::chrono::milliseconds BulkDelay() const;

    const ServerStats& Stats() const { return stats_; }
    std::size_t OnlineCount() const { return byName_.size(); }
    std::size_t ClientCount() const { return clients_.size(); }
    // The bare keep-alive frame (9A 70 9C), readable without an envelope.
    static const std::string& KeepAliveFrame();

    static std::string Fold(std::string_view nickname);
    static bool ValidNickname(std::string_view nickname);

private:
    enum class Kind { Sync, Async };
    using SyncHandler = void (ChatServer::*)(Client&, const Command&);
    using AsyncHandler = asio::awaitable<void> (ChatServer::*)(ClientPtr, Command);
    struct CommandRule {
        bool needsLogon;
        int ownNameField;  // 0: none
        int minType;
        SyncHandler sync;
        AsyncHandler async;
    };
    static const std::unordered_map<std::string_view, CommandRule>& CommandRules();

    // Sending
    void Send(Client& client, std::string_view text);
    void SendFrame(Client& client, FramePtr frame, std::function<void()> onWritten = {},
                   bool urgent = true);
    // Many commands in as few transmissions as the frame limit allows.
    void SendMany(Client& client, const std::vector<std::string>& commands);
    FramePtr Wrap(std::string_view text);
    void Drop(Client& client, std::string_view why);

    // Presence
    std::string OnLineCommand(std::string_view name, const Account& a) const;
    void BroadcastOnline(const Client& client);
    void BroadcastOffline(const Account& account);
    Client* FindOnline(std::string_view nickname);

    asio::awaitable<bool> VerifyOff(std::string password, std::string record);
    asio::awaitable<std::string> HashOff(std::string password);

    // Handlers
    asio::awaitable<void> OnLogin(ClientPtr client, Command cmd);
    asio::awaitable<void> OnNewUser(ClientPtr client, Command cmd);
    asio::awaitable<void> OnSetInfo(ClientPtr client, Command cmd);
    void CompleteLogon(const ClientPtr& client, const Account& account, std::string_view password);
    void OnKeepAlive(Client& client, const Command& cmd);
    void OnGetAllOnLine(Client& client, const Command& cmd);
    void OnGetCList(Client& client, const Command& cmd);
    void OnAddCList(Client& client, const Command& cmd);
    void OnDelCList(Client& client, const Command& cmd);
    void OnGetBInfo(Client& client, const Command& cmd);
    void OnPrivMsg(Client& client, const Command& cmd);
    void OnRRPrivMsg(Client& client, const Command& cmd);
    void OnPrivFile(Client& client, const Command& cmd);
    void OnRPrivFile(Client& client, const Command& cmd);
    void OnGetInfo(Client& client, const Command& cmd);
    void OnGetPhoto(Client& client, const Command& cmd);
    void OnSetPhoto(Client& client, const Command& cmd);
    void OnFind(Client& client, const Command& cmd);
    void OnGetHList(Client& client, const Command& cmd);
    void OnGetHist(Client& client, const Command& cmd);
    void OnDelHist(Client& client, const Command& cmd);

    std::int64_t ResolvePartner(const Command& cmd);
    void ScheduleFlush();

    asio::any_io_executor executor_;
    Store& store_;
    const ServerConfig& config_;
    asio::thread_pool* hashPool_;
    KeyPool keys_;
    asio::steady_timer flushTimer_;
    bool flushArmed_ = false;
    std::unordered_set<ClientPtr> clients_;
    std::unordered_map<std::string, ClientPtr> byName_;  // folded nickname -> online client
    std::unordered_map<std::int64_t, ClientPtr> byId_;
    ServerStats stats_;
    FramePtr keepAlive_;
};

}  // namespace tarnix::server
