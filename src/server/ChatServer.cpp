// SPDX-License-Identifier: MIT
#include "server/ChatServer.h"

#include <algorithm>
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/post.hpp>
#include <asio/redirect_error.hpp>
#include <asio/use_awaitable.hpp>
#include <climits>
#include <future>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "protocol/Envelope.h"
#include "protocol/pub.h"
#include "server/Dates.h"
#include "server/Log.h"
#include "server/Nicknames.h"
#include "server/PasswordHash.h"
#include "server/handlers/CommandRules.h"
#include "server/handlers/Handlers.h"

namespace tarnix::server {

namespace {

// Rows of history kept in memory while the database refuses them; past this the oldest go.
constexpr std::size_t kMaxWaitingHistory = 200000;
// A batch the database refused is tried again after this long.
constexpr std::chrono::milliseconds kRetryDelay(500);
// Messages of a session that ended are kept within this long (sooner when history rows
// are written sooner): their senders wait for OK until then.
constexpr std::chrono::milliseconds kKeepNowDelay(50);
// Kept messages go to a session that logs on in batches of at most this many.
constexpr int kOfflineBatchMessages = 200;
// A frame body this large is deciphered on the work thread: unwrapping it here would hold
// up every session for milliseconds (a few kilobytes can hold a hundred envelopes, each
// with a key schedule). Ordinary messages are smaller and stay here.
constexpr std::size_t kWorkElsewhereBytes = 4 * 1024;

std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

using Clock = std::chrono::steady_clock;

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// Commands whose work grows with the data they touch: charged at least the heavy cost.
bool IsHeavy(std::string_view name) {
    return name == cmd::Find::Name || name == cmd::GetAllOnLine::Name ||
           name == cmd::GetHist::Name || name == cmd::GetHList::Name ||
           name == cmd::FindHist::Name || name == cmd::GetPhoto::Name || name == cmd::Login::Name ||
           name == cmd::NewUser::Name || name == cmd::GetRooms::Name ||
           name == cmd::NewRoom::Name || name == cmd::JoinRoom::Name ||
           name == cmd::GetChatUsers::Name;
}

LogonGuardSettings GuardSettings(const ServerConfig& c) {
    return {c.logonFreeFailures, std::chrono::milliseconds(c.logonDelayBaseMs),
            std::chrono::milliseconds(c.logonDelayMaxMs),
            std::chrono::milliseconds(c.logonFailureForgetMs)};
}

}  // namespace

ChatServer::ChatServer(asio::any_io_executor executor, Store& store, const ServerConfig& config,
                       asio::thread_pool* hashPool, asio::thread_pool* dbThread,
                       asio::thread_pool* workThread)
    : executor_(executor),
      store_(store),
      config_(config),
      hashPool_(hashPool),
      dbThread_(dbThread),
      workThread_(workThread),
      keys_(config.keyPoolSize, config.keyPoolRefreshEvery),
      flushTimer_(executor),
      trimTimer_(executor),
      hashes_(executor, hashPool, config.hashThreads),
      logons_(GuardSettings(config)),
      keepAlive_(std::make_shared<const std::string>(KeepAliveFrame())) {
    // Hashed once with the current cost, from a password nobody knows.
    dummyRecord_ = HashPassword(EnvelopeKey::Random().keyText + EnvelopeKey::Random().keyText,
                                config.pbkdf2Iterations);
    for (const Account& a : store_.Find(FindQuery{}, INT_MAX)) ++folds_[FoldNickname(a.nickname)];
    SetPeerLogLimit(config.logLinesPerPeerPerMinute);
    rooms_.Load(store_.RoomGroups(), store_.PermanentRooms());
}

ChatServer::~ChatServer() {
    // With a database thread the owner writes the last batch (Server::Stop) while the
    // thread still runs.
    if (!dbThread_) FlushAndWait();
}

const std::string& ChatServer::KeepAliveFrame() {
    static const std::string frame =
        std::string(1, FrameMarker) + "0000003" + cmd::Encode(cmd::KeepAliveToClient{});
    return frame;
}

// ---- Sessions -------------------------------------------------------------------------

int ChatServer::TypeForRights(Account& account) {
    // A user type that ended during the session counts as normal from then on.
    if (account.type != 0 && !account.typeExpires.empty() && Expired(account.typeExpires, Today()))
        account.type = 0;
    return account.type;
}

bool ChatServer::AcceptsFrom(const std::string& address) const {
    if (clients_.size() >= static_cast<std::size_t>(config_.maxConnections)) return false;
    auto it = perAddress_.find(address);
    return it == perAddress_.end() || it->second < config_.maxConnectionsPerAddress;
}

ClientPtr ChatServer::Attach(std::shared_ptr<Connection> conn) {
    auto client = std::make_shared<Client>();
    client->conn = std::move(conn);
    // A new session starts with about one heavy command's worth and earns the rest over
    // time, so connecting again and again buys no extra work.
    client->work.credit = std::min(config_.sessionWorkBurstMs * 1000.0,
                                   std::max(2.0 * config_.heavyCommandCostUs, 1000.0));
    ++perAddress_[client->conn->RemoteAddress()];
    clients_.insert(client);
    return client;
}

void ChatServer::Detach(const ClientPtr& client) {
    if (!client->open) return;
    client->open = false;
    KeepUnconfirmed(*client);
    clients_.erase(client);
    const std::string address = client->conn->RemoteAddress();
    if (auto it = perAddress_.find(address); it != perAddress_.end() && --it->second <= 0)
        perAddress_.erase(it);
    if (client->dropped)
        LogPeer(LogLevel::Info, address,
                "session " + (client->loggedOn ? client->account.nickname : "(not logged on)") +
                    " from " + address + " had " + std::to_string(client->dropped) +
                    " dropped commands");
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
    // A session (or, before logon, an address) in debt waits before its frame is even
    // unwrapped: otherwise each of many connections would get one frame's work for free.
    Charge(*client, {}, false, Clock::now());
    if (CreditOf(*client).credit < 0) co_await WaitForCredit(client);
    if (!Alive(*client)) co_return;
    Clock::time_point turnStart = Clock::now();
    std::string text;
    if (body.size() >= kWorkElsewhereBytes) {
        const EnvelopeConstants& constants = config_.envelope;
        const auto decode = [&body, &constants] { return DecodeFrameBody(body, constants); };
        text = co_await Work(*client, decode);
        turnStart = Clock::now();
    } else {
        text = DecodeFrameBody(body, config_.envelope, &client->keys);
    }
    std::string().swap(body);
    Clock::time_point before = Clock::now();
    Charge(*client, before - turnStart, false, before);
    // Unwrapping alone can be the work (a frame of empty envelopes): it is paid for too.
    if (CreditOf(*client).credit < 0) {
        co_await WaitForCredit(client);
        turnStart = before = Clock::now();
    }
    const auto turnBudget = std::chrono::microseconds(config_.turnBudgetUs);
    const auto& rules = CommandRules();
    CommandReader reader;
    std::size_t pos = 0;
    while (Alive(*client) && reader.Open(text, pos)) {
        const std::string_view command = std::string_view(text).substr(pos, reader.End() - pos);
        pos = reader.End();
        ++stats_.commands;
        auto it = rules.find(reader.Name());
        const CommandRule* rule = it == rules.end() ? nullptr : &it->second;
        if (!rule) {
            Drop(*client, "unknown command");
        } else if (rule->needsLogon && !client->loggedOn) {
            Drop(*client, "not logged on");
        } else if (rule->needsLogon && TypeForRights(client->account) < rule->minType) {
            Drop(*client, "not allowed");
        } else {
            // The rule's runner checks the own-nickname field once the request is decoded.
            bool refused = false;
            try {
                if (rule->sync) {
                    rule->sync(*this, *client, command);
                } else if (!rule->quick || !rule->quick(*this, client, command)) {
                    co_await rule->async(*this, client, command);
                    // The wait for a hash, a logon delay or the database is not work on
                    // this thread.
                    before = Clock::now();
                }
            } catch (const StoreUnavailable&) {
                refused = true;  // logged once by Db
                before = Clock::now();
            }
            // A logon or registration the database cut short is over.
            if (refused) client->busy = false;
            if (refused)
                Send(*client, cmd::Encode(cmd::TechMsg{std::string(kDatabaseUnavailable)}));
        }
        const Clock::time_point after = Clock::now();
        Charge(*client, after - before, rule && IsHeavy(reader.Name()), after);
        if (CreditOf(*client).credit < 0) {
            co_await WaitForCredit(client);
            turnStart = Clock::now();
        } else if (after - turnStart >= turnBudget) {
            co_await asio::post(executor_, asio::use_awaitable);
            turnStart = Clock::now();
        }
        before = Clock::now();
    }
}

WorkCredit& ChatServer::CreditOf(Client& client) {
    if (client.loggedOn) return client.work;
    // Sessions that are not logged on share their address's credit: many connections, or
    // connecting again and again, buy no more work than one.
    auto [it, made] = preLogon_.try_emplace(client.conn->RemoteAddress());
    if (made) {
        if (preLogon_.size() > 100000) {
            // Addresses that were quiet long enough to refill are as good as new.
            const double burst = config_.sessionWorkBurstMs * 1000.0;
            const double rate = config_.sessionWorkMsPerSecond / 1000.0;
            const Clock::time_point now = Clock::now();
            for (auto p = preLogon_.begin(); p != preLogon_.end();)
                p = p != it && p->second.credit + rate * Micros(now - p->second.at) >= burst
                        ? preLogon_.erase(p)
                        : std::next(p);
        }
        it->second.credit = client.work.credit;
    }
    return it->second;
}

void ChatServer::Charge(Client& client, Clock::duration used, bool heavy, Clock::time_point now) {
    const double rate = config_.sessionWorkMsPerSecond / 1000.0;  // work per unit of time
    const double burst = config_.sessionWorkBurstMs * 1000.0;
    WorkCredit& work = CreditOf(client);
    work.credit = std::min(burst, work.credit + rate * Micros(now - work.at));
    work.at = now;
    double cost = Micros(used);
    if (heavy) cost = std::max(cost, static_cast<double>(config_.heavyCommandCostUs));
    work.credit -= cost;
}

asio::awaitable<void> ChatServer::WaitForCredit(ClientPtr client) {
    const double rate = config_.sessionWorkMsPerSecond / 1000.0;
    asio::steady_timer timer(executor_);
    while (CreditOf(*client).credit < 0 && Alive(*client)) {
        const auto wait = std::chrono::microseconds(
            static_cast<long long>(std::min(-CreditOf(*client).credit / rate, 50000.0)) + 1);
        timer.expires_after(wait);
        std::error_code ec;
        co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, ec));
        // Held back by the server, not silent.
        client->lastHeard = Clock::now();
        Charge(*client, {}, false, Clock::now());
    }
}

asio::awaitable<void> ChatServer::Pause(ClientPtr client, std::chrono::milliseconds time) {
    asio::steady_timer timer(executor_);
    const Clock::time_point end = Clock::now() + time;
    while (Alive(*client) && Clock::now() < end) {
        timer.expires_at(std::min(end, Clock::now() + std::chrono::milliseconds(100)));
        std::error_code ec;
        co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, ec));
    }
}

void ChatServer::QueueChanged(std::ptrdiff_t delta) {
    queuedTotal_ += delta;
    // Only growth sheds: a shrinking queue may be in the middle of its writer's loop.
    while (delta > 0 && queuedTotal_ > config_.maxTotalQueueBytes) {
        Client* biggest = nullptr;
        std::size_t most = 0;
        for (const ClientPtr& c : clients_) {
            const std::size_t queued = c->conn->Closed() ? 0 : c->conn->QueuedBytes();
            if (queued > most) most = queued, biggest = c.get();
        }
        if (!biggest) break;
        const std::string address = biggest->conn->RemoteAddress();
        LogPeer(LogLevel::Warning, address,
                "closing session from " + address + ": the write queues are full and it holds " +
                    std::to_string(most) + " bytes unread");
        biggest->conn->Close();  // frees its queue, which comes back here
    }
}

void ChatServer::ReleaseMemorySoon() {
#if defined(__GLIBC__)
    if (trimArmed_) return;
    trimArmed_ = true;
    trimTimer_.expires_after(std::chrono::seconds(1));
    trimTimer_.async_wait([this](const std::error_code& ec) {
        trimArmed_ = false;
        if (!ec) malloc_trim(0);
    });
#endif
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
    return std::make_shared<const std::string>(keys_.Wrap(text, config_.envelope));
}

FramePtr ChatServer::WrapOnce(std::string_view text) const {
    return std::make_shared<const std::string>(WrapEnvelope(text, config_.envelope));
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

asio::awaitable<void> ChatServer::HashTurn(const ClientPtr& client, std::function<void()> work) {
    // A timer that never runs out, cancelled when the job is done, is what the coroutine
    // waits on; it lives as long as the job does.
    auto done = std::make_shared<asio::steady_timer>(executor_, Clock::time_point::max());
    bool finished = false;
    hashes_.Submit(
        client->conn->RemoteAddress(), std::move(work),
        [done, &finished] {
            finished = true;
            done->cancel();
        },
        [client] { return Alive(*client); });
    if (finished) co_return;
    std::error_code ec;
    co_await done->async_wait(asio::redirect_error(asio::use_awaitable, ec));
}

// The work is built as a named function outside any co_await expression: lambdas with
// captures inside one are destroyed twice by GCC 12.
asio::awaitable<bool> ChatServer::VerifyOff(ClientPtr client, std::string password,
                                            std::string record) {
    auto ok = std::make_shared<bool>(false);
    auto input = std::make_shared<std::pair<std::string, std::string>>(std::move(password),
                                                                       std::move(record));
    std::function<void()> work = [ok, input] { *ok = VerifyPassword(input->first, input->second); };
    co_await HashTurn(client, std::move(work));
    co_return *ok;
}

asio::awaitable<std::string> ChatServer::HashOff(ClientPtr client, std::string password) {
    auto hash = std::make_shared<std::string>();
    auto input = std::make_shared<std::string>(std::move(password));
    const int iterations = config_.pbkdf2Iterations;
    std::function<void()> work = [hash, input, iterations] {
        *hash = HashPassword(*input, iterations);
    };
    co_await HashTurn(client, std::move(work));
    co_return std::move(*hash);
}

bool ChatServer::NicknameTaken(std::string_view nickname, std::string_view except) const {
    const std::string fold = FoldNickname(nickname);
    if (!except.empty() && FoldNickname(except) == fold) return false;
    return folds_.count(fold) > 0;
}

void ChatServer::NicknameChanged(std::string_view from, std::string_view to) {
    if (!from.empty()) {
        auto it = folds_.find(FoldNickname(from));
        if (it != folds_.end() && --it->second <= 0) folds_.erase(it);
    }
    if (!to.empty()) ++folds_[FoldNickname(to)];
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
        KeepUnconfirmed(*old);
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
    for (auto& [folded, other] : byName_) {
        if (other.get() == &client) continue;
        SendFrame(*other, other->contacts.count(client.account.id) ? listed : plain, {}, false);
    }
}

void ChatServer::BroadcastOffline(const Account& account) {
    FramePtr plain = Wrap(cmd::Encode(cmd::OffLine{account.nickname}));
    FramePtr listed =
        Wrap(cmd::Encode(cmd::CLOffLine{account.nickname, std::to_string(account.id)}));
    for (auto& [folded, other] : byName_)
        SendFrame(*other, other->contacts.count(account.id) ? listed : plain, {}, false);
}

void ChatServer::CloseSession(Client& client, std::string_view text) {
    auto it = byName_.find(client.folded);
    if (!client.loggedOn || it == byName_.end() || it->second.get() != &client) return;
    const ClientPtr keep = it->second;
    Send(client, cmd::Encode(cmd::CloseUserToClient{std::string(text)}));
    client.conn->CloseAfterFlush();
    Detach(keep);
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

// ---- Messages and the store ----------------------------------------------------------

std::string ChatServer::BoxFullText(std::string_view recipient) {
    return "The message was not delivered: too many messages are waiting for " +
           std::string(recipient) + ".";
}

void ChatServer::RecordMessage(const Account& from, const Account& to, std::string_view html) {
    ++stats_.relayed;
    if (history_.size() >= kMaxWaitingHistory) {
        Log(LogLevel::Warning,
            "history: the database refuses rows; the oldest waiting row is lost");
        history_.erase(history_.begin());
    }
    history_.push_back({from.id, from.nickname, to.id, to.nickname, std::string(html), Now()});
    ScheduleFlush(std::chrono::milliseconds(config_.historyFlushMs));
}

void ChatServer::Deliver(const ClientPtr& sender, Client& recipient, std::string html,
                         std::string window) {
    if (recipient.unconfirmedCount >= static_cast<std::size_t>(config_.waitingMaxMessages) ||
        recipient.unconfirmedBytes + html.size() > config_.waitingMaxBytes) {
        Send(*sender, cmd::Encode(cmd::TechMsg{BoxFullText(recipient.account.nickname)}));
        return;
    }
    const Account& from = sender->account;
    SendFrame(recipient, Wrap(cmd::Encode(cmd::PrivMsgToClient{from.nickname, html, window,
                                                               std::to_string(from.id)})));
    auto d = std::make_shared<Delivery>();
    d->recipientName = recipient.account.nickname;
    d->sender = sender;
    d->keepAt = Clock::now() + std::chrono::milliseconds(config_.keepUnconfirmedMs);
    recipient.unconfirmed.push_back(d);
    ++recipient.unconfirmedCount;
    recipient.unconfirmedBytes += html.size();
    d->message = {recipient.account.id, from.id, from.nickname, std::move(html), std::move(window)};
    toKeep_.push_back(d);
    // Last: with no batch delay this writes the batch at once.
    RecordMessage(from, recipient.account, d->message.html);
}

void ChatServer::TellSender(Delivery& d, const std::string& extra) {
    std::string text;
    ClientPtr sender = d.sender.lock();
    if (!d.senderTold && sender && sender->open)
        text = cmd::Encode(cmd::RPrivMsg{d.recipientName, "OK", d.message.windowName});
    d.senderTold = true;
    if (!sender || !sender->open) return;
    text += extra;
    if (!text.empty()) Send(*sender, text);
}

bool ChatServer::Confirm(Client& recipient, std::string_view senderName, std::string_view window) {
    std::deque<DeliveryPtr>& list = recipient.unconfirmed;
    const auto it = std::find_if(list.begin(), list.end(), [&](const DeliveryPtr& w) {
        return !w->confirmed && w->message.windowName == window &&
               EqualsNoCase(w->message.senderName, senderName);
    });
    if (it == list.end()) return false;
    DeliveryPtr d = *it;
    d->confirmed = true;
    --recipient.unconfirmedCount;
    recipient.unconfirmedBytes -= d->message.html.size();
    while (!list.empty() && list.front()->confirmed) list.pop_front();
    if (list.size() > 2 * recipient.unconfirmedCount + 64)
        std::erase_if(list, [](const DeliveryPtr& w) { return w->confirmed; });
    if (d->storedId) {
        confirmedIds_.push_back(d->storedId);
        ScheduleFlush(std::chrono::milliseconds(config_.historyFlushMs));
    }
    const std::string receipt =
        cmd::Encode(cmd::RRPrivMsg{recipient.account.nickname, std::string(window)});
    ClientPtr sender = d->sender.lock();
    if (sender && sender->open && sender->loggedOn && sender->folded == AsciiLower(senderName)) {
        TellSender(*d, receipt);
    } else {
        // The receipt goes to whoever is online under that name now.
        TellSender(*d);
        if (Client* now = FindOnline(senderName)) Send(*now, receipt);
    }
    return true;
}

void ChatServer::StartOfflineDelivery(const ClientPtr& client) {
    // Whatever an earlier session of this user left unconfirmed (it was handed to
    // KeepUnconfirmed when that session ended or was taken over) is kept first, so that
    // this one finds it in the store.
    Flush();
    client->offlineAfter = 0;
    asio::co_spawn(
        executor_,
        [this, client]() -> asio::awaitable<void> {
            const std::int64_t id = client->account.id;
            try {
                const auto query = [id](Store& s) { return s.LastOfflineId(id); };
                client->offlineUpTo = co_await Db(query);
            } catch (const StoreUnavailable&) {
                co_return;  // they stay kept for the next logon
            }
            co_await SendOfflineBatch(client);
        },
        asio::detached);
}

asio::awaitable<void> ChatServer::SendOfflineBatch(ClientPtr client) {
    if (!client->open || !client->loggedOn || client->offlineAfter >= client->offlineUpTo)
        co_return;
    const std::int64_t id = client->account.id, after = client->offlineAfter,
                       upTo = client->offlineUpTo;
    // Well inside the session's queue limit, beside whatever else is queued.
    const std::size_t batchBytes = std::min(kBatchText, config_.maxQueueBytes / 4);
    std::vector<OfflineMessage> batch;
    try {
        const auto query2 = [=](Store& s) {
            return s.OfflineFor(id, after, upTo, kOfflineBatchMessages, batchBytes);
        };
        batch = co_await Db(query2);
    } catch (const StoreUnavailable&) {
        co_return;  // they stay kept for the next logon
    }
    if (batch.empty() || !client->open || !client->loggedOn) co_return;
    std::string text;
    for (OfflineMessage& m : batch) {
        text += cmd::Encode(
            cmd::PrivMsgToClient{m.senderName, m.html, m.windowName, std::to_string(m.senderId)});
        auto d = std::make_shared<Delivery>();
        d->storedId = m.id;
        d->senderTold = true;  // the sender heard STORED or OK when it was kept
        d->recipientName = client->account.nickname;
        client->unconfirmed.push_back(d);
        ++client->unconfirmedCount;
        client->unconfirmedBytes += m.html.size();
        d->message = {id, m.senderId, std::move(m.senderName), std::move(m.html),
                      std::move(m.windowName)};
        client->offlineAfter = m.id;
    }
    // The next batch once this one has left: a large store never floods the queue.
    std::weak_ptr<Client> weak = client;
    SendFrame(*client, Wrap(text), [this, weak] {
        if (ClientPtr c = weak.lock())
            asio::co_spawn(executor_, SendOfflineBatch(c), asio::detached);
    });
}

void ChatServer::KeepUnconfirmed(const Client& client) {
    if (client.unconfirmed.empty()) return;
    for (const DeliveryPtr& d : client.unconfirmed)
        if (d->Unsettled()) keepNow_.push_back(d);
    ScheduleFlush(std::min(kKeepNowDelay, std::chrono::milliseconds(config_.historyFlushMs)));
}

std::shared_ptr<ChatServer::Batch> ChatServer::TakeBatch(bool all) {
    auto batch = std::make_shared<Batch>();
    batch->history.swap(history_);
    // The next batch is likely as large: room for it at once, not a chain of copies that
    // move every waiting row again.
    history_.reserve(batch->history.size());
    batch->confirmed.swap(confirmedIds_);
    const auto take = [&batch](const DeliveryPtr& d) {
        if (!d->Unsettled()) return;
        d->keeping = true;
        batch->keep.push_back(d->message);
        batch->kept.push_back(d);
    };
    for (const DeliveryPtr& d : keepNow_) take(d);
    keepNow_.clear();
    // In the order they were made: the first one not yet due ends the scan.
    const Clock::time_point now = Clock::now();
    while (!toKeep_.empty()) {
        const DeliveryPtr& d = toKeep_.front();
        if (!all && d->Unsettled() && d->keepAt > now) break;
        take(d);
        toKeep_.pop_front();
    }
    return batch;
}

void ChatServer::BatchWritten(Batch& batch, const std::vector<std::int64_t>& ids) {
    for (std::size_t i = 0; i < batch.kept.size(); ++i) {
        Delivery& d = *batch.kept[i];
        d.keeping = false;
        if (ids[i] == 0) {
            if (d.Unsettled()) keepNow_.push_back(batch.kept[i]);  // not kept: try again
            ScheduleFlush(kRetryDelay);
        } else if (d.confirmed) {
            // Confirmed while the batch was on its way: the kept copy goes again.
            confirmedIds_.push_back(ids[i]);
            ScheduleFlush(std::chrono::milliseconds(config_.historyFlushMs));
        } else {
            d.storedId = ids[i];
            TellSender(d);
        }
    }
}

void ChatServer::BatchFailed(Batch& batch) {
    // Nothing was written: everything waits for the next try, oldest first.
    history_.insert(history_.begin(), std::make_move_iterator(batch.history.begin()),
                    std::make_move_iterator(batch.history.end()));
    if (history_.size() > kMaxWaitingHistory) {
        Log(LogLevel::Warning, "history: the database refuses rows; " +
                                   std::to_string(history_.size() - kMaxWaitingHistory) +
                                   " waiting rows are lost");
        history_.erase(
            history_.begin(),
            history_.begin() + static_cast<std::ptrdiff_t>(history_.size() - kMaxWaitingHistory));
    }
    for (const DeliveryPtr& d : batch.kept) {
        d->keeping = false;
        if (d->Unsettled()) keepNow_.push_back(d);
    }
    confirmedIds_.insert(confirmedIds_.begin(), batch.confirmed.begin(), batch.confirmed.end());
    ScheduleFlush(kRetryDelay);
}

void ChatServer::ScheduleFlush(std::chrono::milliseconds delay) {
    if (delay.count() <= 0) {
        Flush();
        return;
    }
    // The earliest flush asked for wins.
    const Clock::time_point at = Clock::now() + delay;
    if (flushArmed_ && flushAt_ <= at) return;
    flushArmed_ = true;
    flushAt_ = at;
    flushTimer_.expires_at(at);
    flushTimer_.async_wait([this](const std::error_code& ec) {
        if (ec) return;
        flushArmed_ = false;
        Flush();
    });
}

void ChatServer::Flush() {
    if (flushArmed_) {
        flushTimer_.cancel();
        flushArmed_ = false;
    }
    if (history_.empty() && toKeep_.empty() && keepNow_.empty() && confirmedIds_.empty()) return;
    std::shared_ptr<Batch> batch = TakeBatch(false);
    // The next delivery to keep is due later: a flush then, unless one comes earlier.
    if (!toKeep_.empty()) {
        const auto wait =
            std::chrono::ceil<std::chrono::milliseconds>(toKeep_.front()->keepAt - Clock::now());
        ScheduleFlush(std::max(wait, std::chrono::milliseconds(1)));
    }
    if (batch->history.empty() && batch->keep.empty() && batch->confirmed.empty()) return;
    asio::co_spawn(
        executor_,
        [this, batch]() -> asio::awaitable<void> {
            bool written = false;
            std::vector<std::int64_t> ids;
            try {
                const auto query3 = [batch](Store& s) {
                    return s.WriteBatch(batch->history, batch->keep, batch->confirmed);
                };
                ids = co_await Db(query3);
                written = ids.size() == batch->keep.size();
            } catch (const StoreUnavailable&) {
            }
            if (written) {
                DbAnswered();
                BatchWritten(*batch, ids);
            } else {
                BatchFailed(*batch);
            }
        },
        asio::detached);
}

void ChatServer::FlushAndWait() {
    flushTimer_.cancel();
    flushArmed_ = false;
    // Banner impressions and clicks still waiting for a full batch go too.
    std::vector<BannerCount> bannerCounts;
    if (rooms_.PendingBannerEvents() > 0) bannerCounts = rooms_.TakeBannerCounts();
    const bool messages =
        !history_.empty() || !toKeep_.empty() || !keepNow_.empty() || !confirmedIds_.empty();
    if (!messages && bannerCounts.empty()) return;
    std::shared_ptr<Batch> batch = messages ? TakeBatch(true) : nullptr;
    auto write = [this, batch, &bannerCounts] {
        try {
            if (batch) store_.WriteBatch(batch->history, batch->keep, batch->confirmed);
        } catch (const StoreUnavailable& e) {
            Log(LogLevel::Error, std::string("stop: pending messages not written: ") + e.what());
        }
        try {
            if (!bannerCounts.empty()) store_.AddBannerCounts(bannerCounts);
        } catch (const StoreUnavailable& e) {
            Log(LogLevel::Error, std::string("stop: banner counts not written: ") + e.what());
        }
    };
    if (!dbThread_) return write();
    std::promise<void> done;
    asio::post(dbThread_->get_executor(), [&] {
        write();
        done.set_value();
    });
    done.get_future().wait();
}

void ChatServer::DbAnswered() {
    if (!dbDown_.load(std::memory_order_relaxed) || !dbDown_.exchange(false)) return;
    Log(LogLevel::Info, "database available again");
}

void ChatServer::DbRefused(const std::string& why) {
    if (dbDown_.exchange(true)) return;
    Log(LogLevel::Warning,
        "database unavailable (" + why + "); relaying goes on, requests that need it are refused");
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
        const std::string address = c->conn->RemoteAddress();
        LogPeer(LogLevel::Info, address,
                "closing silent session " +
                    (c->loggedOn ? c->account.nickname : std::string("(not logged on)")) +
                    " from " + address);
        c->conn->Close();
        Detach(c);
    }
}

}  // namespace tarnix::server
