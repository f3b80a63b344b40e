// SPDX-License-Identifier: MIT
// The core of tarnixd's chat logic: who is connected and who is online, sending and
// broadcasting, and the check every command passes before its handler runs. What each
// command does lives in handlers/, one file per command family. Runs on one executor; only
// password hashing leaves it (for a thread pool) and comes back.
#pragma once

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <asio/steady_timer.hpp>
#include <asio/thread_pool.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "protocol/Ascii.h"
#include "protocol/commands/Commands.h"
#include "server/Config.h"
#include "server/Connection.h"
#include "server/HashQueue.h"
#include "server/KeyPool.h"
#include "server/rooms/RoomRegistry.h"
#include "server/LogonGuard.h"
#include "server/store/Store.h"

namespace tarnix::server {

// Event-thread time (microseconds) still to be used; it refills at the configured rate, and
// whoever is in debt waits while the others go on.
struct WorkCredit {
    double credit = 0;
    std::chrono::steady_clock::time_point at = std::chrono::steady_clock::now();
};

struct Client {
    std::shared_ptr<Connection> conn;
    bool open = true;
    bool loggedOn = false;
    bool busy = false;   // a logon or registration is being hashed
    Account account;     // valid while loggedOn
    std::string folded;  // AsciiLower of the nickname, for lookups
    std::chrono::steady_clock::time_point lastHeard = std::chrono::steady_clock::now();
    std::uint64_t dropped = 0;
    // Senders (folded) whose messages this client got and has not yet confirmed; only
    // they may receive a delivery receipt from it.
    std::unordered_map<std::string, int> awaitingReceipt;
    // File offers made to this client that it has not yet answered, by offering user
    // (folded) and file name: one user may offer several files to the same peer.
    std::set<std::pair<std::string, std::string>> offersFrom;
    // The last nickname change this client made (old folded, new nickname), so the photo
    // that follows in the same transmission still finds its account.
    std::string renamedFrom, renamedTo;
    // Once logged on, the session's own share of the event thread; before, it shares
    // one with every other session from its address that is not logged on.
    WorkCredit work;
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

    // ---- What the sessions and the process use ----

    // Whether one more connection from this address stays within the connection limits.
    bool AcceptsFrom(const std::string& address) const;
    ClientPtr Attach(std::shared_ptr<Connection> conn);
    // The connection is gone: the user goes offline. Safe to call more than once.
    void Detach(const ClientPtr& client);
    // One reassembled frame body from the client: decode, split, check each command
    // against CommandRules and hand it to its handler, in order. The work is done in turns
    // of at most the turn budget, between which the other sessions run; a session that has
    // used up its share of the event thread waits (alone) until it has earned it back. A
    // closed session's remaining commands are dropped.
    asio::awaitable<void> HandleBody(ClientPtr client, std::string body);
    // A session's write queue grew or shrank. Past the total limit the sessions with the
    // largest queues (those that read least) are closed until the rest fit.
    void QueueChanged(std::ptrdiff_t delta);
    std::size_t QueuedTotal() const { return queuedTotal_; }
    // A session that held much memory ended: free memory goes back to the system soon.
    void ReleaseMemorySoon();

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

    // ---- What the command handlers use ----

    Store& Data() { return store_; }
    RoomRegistry& Rooms() { return rooms_; }
    const ServerConfig& Config() const { return config_; }

    // One transmission to one client.
    void Send(Client& client, std::string_view text);
    void SendFrame(Client& client, FramePtr frame, std::function<void()> onWritten = {},
                   bool urgent = true);
    // Commands for one transmission are packed up to this much text, well inside any frame
    // limit a client would set.
    static constexpr std::size_t kBatchText = 256 * 1024;
    // Many commands in as few transmissions as kBatchText allows.
    void SendMany(Client& client, const std::vector<std::string>& commands);
    FramePtr Wrap(std::string_view text);
    // The command is not acted on: counted, logged at debug level, never answered.
    void Drop(Client& client, std::string_view why);

    Client* FindOnline(std::string_view nickname);
    Client* OnlineById(std::int64_t id);
    // Every logged-on client, in no particular order.
    const std::unordered_map<std::string, ClientPtr>& Online() const { return byName_; }

    // How OnLine (and CLOnLine, with the same fields) describe an account.
    static cmd::OnLine Presence(const Account& account);
    // Makes the client the online session of its account. True when that replaced an older
    // session of the same nickname (which learns why and is closed): the others saw no
    // change, so nobody is told.
    bool GoOnline(const ClientPtr& client, const Account& account);
    // Announces a logon to everyone online (contact holders also get CLOnLine).
    void BroadcastOnline(const Client& client);
    void BroadcastOffline(const Account& account);
    // Renames an online client: the others see the old name leave and the new one arrive.
    void RenameOnline(Client& client, const std::string& nickname);

    // A message went from one user to another: counted and kept in the history.
    void RecordMessage(const Account& from, const Account& to, std::string_view html);

    // Password work, on the hash pool when there is one, in turns per client address.
    asio::awaitable<bool> VerifyOff(ClientPtr client, std::string password, std::string record);
    asio::awaitable<std::string> HashOff(ClientPtr client, std::string password);
    // A password record no password matches, checked for unknown nicknames so that they
    // take as long as a wrong password.
    const std::string& DummyRecord() const { return dummyRecord_; }
    LogonGuard& Logons() { return logons_; }
    // Waits, while the client's connection stays open.
    asio::awaitable<void> Pause(ClientPtr client, std::chrono::milliseconds time);
    // False once the connection has closed: its remaining work is not done.
    static bool Alive(const Client& client) { return client.open && !client.conn->Closed(); }

    // Whether a nickname folds (case, accents) like that of an account other than except.
    bool NicknameTaken(std::string_view nickname, std::string_view except = {}) const;
    void NicknameChanged(std::string_view from, std::string_view to);

private:
    void ScheduleFlush();
    // Counts work a session did; heavy commands cost at least the configured minimum.
    void Charge(Client& client, std::chrono::steady_clock::duration used, bool heavy,
                std::chrono::steady_clock::time_point now);
    WorkCredit& CreditOf(Client& client);
    asio::awaitable<void> WaitForCredit(ClientPtr client);
    asio::awaitable<void> HashTurn(const ClientPtr& client, std::function<void()> work);

    asio::any_io_executor executor_;
    Store& store_;
    const ServerConfig& config_;
    RoomRegistry rooms_;
    asio::thread_pool* hashPool_;
    KeyPool keys_;
    asio::steady_timer flushTimer_;
    bool flushArmed_ = false;
    std::unordered_set<ClientPtr> clients_;
    std::unordered_map<std::string, ClientPtr> byName_;  // folded nickname -> online client
    std::unordered_map<std::int64_t, ClientPtr> byId_;
    std::unordered_map<std::string, int> perAddress_;  // connections per remote address
    std::size_t queuedTotal_ = 0;
    std::unordered_map<std::string, WorkCredit> preLogon_;  // per address
    asio::steady_timer trimTimer_;
    bool trimArmed_ = false;
    HashQueue hashes_;
    LogonGuard logons_;
    std::string dummyRecord_;
    std::unordered_map<std::string, int> folds_;  // FoldNickname of every account
    ServerStats stats_;
    FramePtr keepAlive_;
};

}  // namespace tarnix::server
