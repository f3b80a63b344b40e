// SPDX-License-Identifier: MIT
// The core of tarnixd's chat logic: who is connected and who is online, sending and
// broadcasting, and the check every command passes before its handler runs. What each
// command does lives in handlers/, one file per command family. Runs on one executor;
// password hashing (a thread pool) and every store call (one database thread, Db) leave it
// and come back.
#pragma once

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <asio/co_spawn.hpp>
#include <asio/steady_timer.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_awaitable.hpp>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "protocol/Ascii.h"
#include "protocol/KeyPool.h"
#include "protocol/commands/Commands.h"
#include "server/Config.h"
#include "server/Connection.h"
#include "server/HashQueue.h"
#include "server/LogonGuard.h"
#include "server/rooms/RoomRegistry.h"
#include "server/store/Store.h"

namespace tarnix::server {

struct Client;

// A message handed to an online recipient. It stays the server's until the recipient
// confirms it (RRPrivMsg): kept in the store once it has waited keep_unconfirmed_ms (at
// once when the recipient's session ends), and its sender hears OK once it is confirmed
// or kept, whichever comes first.
struct Delivery {
    OfflineEntry message;
    std::string recipientName;
    std::weak_ptr<Client> sender;
    std::chrono::steady_clock::time_point keepAt;  // kept from then on unless confirmed
    std::int64_t storedId = 0;                     // its row in the store, once kept
    bool confirmed = false;
    bool senderTold = false;
    bool keeping = false;  // in a batch on its way to the store

    // Neither confirmed nor kept, nor on its way to being kept.
    bool Unsettled() const { return !confirmed && !storedId && !keeping; }
};
using DeliveryPtr = std::shared_ptr<Delivery>;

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
    // Messages this client got, in the order they were sent: each RRPrivMsg confirms the
    // oldest unconfirmed one of its sender and window, and only a pair with one here may
    // send one. Confirmed ones leave from the front, or all together once they are most
    // of the list; the counts are of the unconfirmed ones.
    std::deque<DeliveryPtr> unconfirmed;
    std::size_t unconfirmedCount = 0, unconfirmedBytes = 0;
    // Kept messages handed out so far at this logon (row IDs up to offlineUpTo).
    std::int64_t offlineAfter = 0, offlineUpTo = 0;
    // Users (IDs) on this client's contact list, for presence without the store.
    std::unordered_set<std::int64_t> contacts;
    // File offers made to this client that it has not yet answered, by offering user
    // (folded) and file name: one user may offer several files to the same peer.
    std::set<std::pair<std::string, std::string>> offersFrom;
    // The last nickname change this client made (old folded, new nickname), so the photo
    // that follows in the same transmission still finds its account.
    std::string renamedFrom, renamedTo;
    // The room (folded) an administrator sent this user to: its next JoinRoom of that room
    // passes the room's lock once.
    std::string movedTo;
    // The key schedule of the client's last envelope, read again while it keeps its key.
    UnwrapKeyCache keys;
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
    // hashPool, dbThread and workThread may be null: hashing, store calls and large replies
    // then run inline (tests, fuzzing). dbThread must have exactly one thread: store calls
    // run in order.
    ChatServer(asio::any_io_executor executor, Store& store, const ServerConfig& config,
               asio::thread_pool* hashPool, asio::thread_pool* dbThread = nullptr,
               asio::thread_pool* workThread = nullptr);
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
    // Hands what waits for the store (history, messages to keep, confirmations) to the
    // database thread now.
    void Flush();
    // The same, and waits until it is written (server stop).
    void FlushAndWait();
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

    // The answer to a command whose store call the database refused.
    static constexpr std::string_view kDatabaseUnavailable =
        "The server cannot reach its database just now. Please try again in a moment.";

    // Runs fn(Store&) on the database thread and resumes on the event thread with its
    // result. Throws StoreUnavailable when the database refused; HandleBody answers that
    // with a TechMsg, so handlers need not catch it. Nothing a handler holds may be
    // trusted across the wait: check client->open, look online users up again.
    // Pass a named closure (`const auto query = [...](Store& s) {...};`), not a temporary:
    // GCC 12 destroys a capturing closure made inside a co_await expression twice.
    template <class Fn>
    asio::awaitable<std::invoke_result_t<Fn&, Store&>> Db(Fn&& fn) {
        using Result = std::invoke_result_t<Fn&, Store&>;
        static_assert(!std::is_void_v<Result>, "a store call returns its answer");
        if (!dbThread_) co_return RunDb(fn);
        co_return co_await asio::co_spawn(
            dbThread_->get_executor(),
            [&fn, this]() -> asio::awaitable<Result> { co_return RunDb(fn); }, asio::use_awaitable);
    }
    // Runs fn() on the work thread and resumes on the event thread with its result: for
    // work that grows with the data (a large reply built and enciphered, a large frame
    // deciphered), which would hold up every session here. The time it took is charged to
    // the client's share of the event thread as if it had run here. fn must touch nothing
    // but its own captures and what is safe on any thread (Config(), WrapOnce).
    template <class Fn>
    asio::awaitable<std::invoke_result_t<Fn&>> Work(Client& client, Fn&& fn) {
        using Result = std::invoke_result_t<Fn&>;
        const auto start = std::chrono::steady_clock::now();
        std::chrono::steady_clock::duration used{};
        if (!workThread_) {
            Result r = fn();
            used = std::chrono::steady_clock::now() - start;
            Charge(client, used, false, std::chrono::steady_clock::now());
            co_return r;
        }
        const auto timed = [&fn, &used]() -> asio::awaitable<Result> {
            const auto begun = std::chrono::steady_clock::now();
            Result r = fn();
            used = std::chrono::steady_clock::now() - begun;
            co_return r;
        };
        Result r = co_await asio::co_spawn(workThread_->get_executor(), timed, asio::use_awaitable);
        Charge(client, used, false, std::chrono::steady_clock::now());
        co_return r;
    }
    // A frame around text with a key of its own: safe on any thread, and worth its key
    // schedule only for large texts.
    FramePtr WrapOnce(std::string_view text) const;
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
    // Announces a logon to everyone online (those who list the user also get CLOnLine).
    void BroadcastOnline(const Client& client);
    void BroadcastOffline(const Account& account);
    // Ends a logged-on session on the server's side: the user hears why (CloseUser), leaves
    // every room and goes offline for everyone.
    void CloseSession(Client& client, std::string_view text);
    // Renames an online client: the others see the old name leave and the new one arrive.
    void RenameOnline(Client& client, const std::string& nickname);

    // A message went from one user to another: counted and kept in the history.
    void RecordMessage(const Account& from, const Account& to, std::string_view html);
    // Hands a message to an online recipient (see Delivery); a recipient with too much
    // waiting refuses it and the sender is told so.
    void Deliver(const ClientPtr& sender, Client& recipient, std::string html, std::string window);
    // The recipient confirmed the oldest message of this sender and window; false when
    // there is none.
    bool Confirm(Client& recipient, std::string_view senderName, std::string_view window);
    // Hands the kept messages to a session that just logged on, a batch at a time as its
    // queue drains.
    void StartOfflineDelivery(const ClientPtr& client);
    // What a sender hears when the recipient has too many messages waiting.
    static std::string BoxFullText(std::string_view recipient);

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
    struct Batch {
        std::vector<HistoryEntry> history;
        std::vector<OfflineEntry> keep;
        std::vector<DeliveryPtr> kept;  // in the order of keep
        std::vector<std::int64_t> confirmed;
    };

    void ScheduleFlush(std::chrono::milliseconds delay);
    // Everything waiting, with the deliveries due to be kept (all of them when all).
    std::shared_ptr<Batch> TakeBatch(bool all);
    // The client's deliveries not yet confirmed can no longer be: they go to the next batch.
    void KeepUnconfirmed(const Client& client);
    void BatchWritten(Batch& batch, const std::vector<std::int64_t>& ids);
    void BatchFailed(Batch& batch);
    void TellSender(Delivery& d, const std::string& extra = {});
    asio::awaitable<void> SendOfflineBatch(ClientPtr client);
    // The account's user type as rights go, after a type end date that passed.
    static int TypeForRights(Account& account);
    // One store call on the calling thread, noting whether the database answered.
    template <class Fn>
    auto RunDb(Fn& fn) {
        try {
            return fn(store_);
        } catch (const StoreUnavailable& e) {
            DbRefused(e.what());
            throw;
        }
    }
    // Log the change of state once. Reads go on beside another program's lock, so only a
    // written batch counts as the database being back.
    void DbAnswered();
    void DbRefused(const std::string& why);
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
    asio::thread_pool* dbThread_;
    asio::thread_pool* workThread_;
    KeyPool keys_;
    asio::steady_timer flushTimer_;
    bool flushArmed_ = false;
    std::chrono::steady_clock::time_point flushAt_;
    std::atomic<bool> dbDown_{false};
    // Waiting for the next batch.
    std::vector<HistoryEntry> history_;
    // Deliveries in the order they were made, until confirmed or taken into a batch, and
    // those to take into the next batch whatever their age.
    std::deque<DeliveryPtr> toKeep_;
    std::vector<DeliveryPtr> keepNow_;
    std::vector<std::int64_t> confirmedIds_;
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
