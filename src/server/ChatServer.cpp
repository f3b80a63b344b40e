// SPDX-License-Identifier: MIT
#include "server/ChatServer.h"

#include <asio/co_spawn.hpp>
#include <asio/use_awaitable.hpp>
#include <ctime>

#include "protocol/Envelope.h"
#include "server/Log.h"
#include "server/PasswordHash.h"

namespace tarnix::server {

namespace {

// Commands for one transmission are packed up to this much text, well inside any frame
// limit a client would set.
constexpr std::size_t kBatchText = 256 * 1024;
constexpr std::size_t kMaxCountryLength = 8;
constexpr std::size_t kMaxEmailLength = 128;

std::string SexFromGender(std::string_view gender) {
    if (!gender.empty() && (gender[0] == 'M' || gender[0] == 'm')) return "M";
    if (!gender.empty() && (gender[0] == 'F' || gender[0] == 'f')) return "F";
    return "";
}

std::string TimeText(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &tm);
    return buf;
}

bool LooksLikeJpeg(std::string_view data) {
    return data.size() >= 4 && static_cast<unsigned char>(data[0]) == 0xFF &&
           static_cast<unsigned char>(data[1]) == 0xD8 &&
           static_cast<unsigned char>(data[2]) == 0xFF;
}

}  // namespace

ChatServer::ChatServer(asio::any_io_executor executor, Store& store, const ServerConfig& config,
                       asio::thread_pool* hashPool)
    : executor_(executor),
      store_(store),
      config_(config),
      hashPool_(hashPool),
      keys_(config.keyPoolSize, config.keyPoolRefreshEvery, config.envelope),
      flushTimer_(executor),
      keepAlive_(std::make_shared<const std::string>(KeepAliveFrame())) {}

ChatServer::~ChatServer() { store_.FlushHistory(); }

const std::string& ChatServer::KeepAliveFrame() {
    static const std::string frame = std::string(1, FrameMarker) + "0000003" + "\x9Ap\x9C";
    return frame;
}

std::string ChatServer::Fold(std::string_view nickname) {
    std::string out(nickname);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool ChatServer::ValidNickname(std::string_view nick) {
    if (nick.size() < 3 || nick.size() > 26) return false;
    for (char ch : nick) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F || c == 0x9A || c == 0x9C || c == 0xAE || c == 0xA9) return false;
    }
    return true;
}

const std::unordered_map<std::string_view, ChatServer::CommandRule>& ChatServer::CommandRules() {
    using C = ChatServer;
    static const std::unordered_map<std::string_view, CommandRule> rules = {
        {"Login", {false, 0, 0, nullptr, &C::OnLogin}},
        {"NewUser", {false, 0, 0, nullptr, &C::OnNewUser}},
        {"p", {false, 0, 0, &C::OnKeepAlive, nullptr}},
        {"GetAllOnLine", {true, 1, 0, &C::OnGetAllOnLine, nullptr}},
        {"GetCList", {true, 1, 0, &C::OnGetCList, nullptr}},
        {"AddCList", {true, 1, 0, &C::OnAddCList, nullptr}},
        {"DelCList", {true, 1, 0, &C::OnDelCList, nullptr}},
        {"GetBInfo", {true, 1, 0, &C::OnGetBInfo, nullptr}},
        {"PrivMsg", {true, 2, 0, &C::OnPrivMsg, nullptr}},
        {"RRPrivMsg", {true, 0, 0, &C::OnRRPrivMsg, nullptr}},
        {"PrivFile", {true, 2, 0, &C::OnPrivFile, nullptr}},
        {"RPrivFile", {true, 0, 0, &C::OnRPrivFile, nullptr}},
        {"GetInfo", {true, 0, 0, &C::OnGetInfo, nullptr}},
        {"GetPhoto", {true, 0, 0, &C::OnGetPhoto, nullptr}},
        {"SetInfo", {true, 0, 0, nullptr, &C::OnSetInfo}},
        {"SetPhoto", {true, 0, 0, &C::OnSetPhoto, nullptr}},
        {"Find", {true, 0, 0, &C::OnFind, nullptr}},
        {"GetHList", {true, 2, 0, &C::OnGetHList, nullptr}},
        {"GetHist", {true, 0, 0, &C::OnGetHist, nullptr}},
        {"DelHist", {true, 0, 0, &C::OnDelHist, nullptr}},
    };
    return rules;
}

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
    byName_.erase(it);
    byId_.erase(client->account.id);
    BroadcastOffline(client->account);
}

asio::awaitable<void> ChatServer::HandleBody(ClientPtr client, std::string body) {
    ++stats_.frames;
    const std::string text = DecodeFrameBody(body, keys_.Constants());
    std::size_t pos = 0;
    Command cmd;
    while (client->open && SplitCommandAt(text, pos, cmd)) {
        ++stats_.commands;
        const auto& rules = CommandRules();
        auto it = rules.find(cmd.name);
        if (it == rules.end()) {
            Drop(*client, "unknown command");
            continue;
        }
        const CommandRule& rule = it->second;
        if (rule.needsLogon && !client->loggedOn) {
            Drop(*client, "not logged on");
            continue;
        }
        if (rule.ownNameField && Fold(cmd.Field(rule.ownNameField)) != client->folded) {
            Drop(*client, "names another user");
            continue;
        }
        if (rule.needsLogon && client->account.type < rule.minType) {
            Drop(*client, "not allowed");
            continue;
        }
        if (rule.sync) {
            (this->*rule.sync)(*client, cmd);
        } else {
            co_await (this->*rule.async)(client, cmd);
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

std::string ChatServer::OnLineCommand(std::string_view name, const Account& a) const {
    // Fields 5 to 8 are not read by the client; they carry type and restrictions for
    // tools that want them.
    const std::string color = std::to_string(a.color), id = std::to_string(a.id),
                      age = std::to_string(a.age), type = std::to_string(a.type);
    return BuildCommand(
        name, {a.nickname, a.country, a.sex, age, type, a.restrictions, "", "", color, id});
}

Client* ChatServer::FindOnline(std::string_view nickname) {
    auto it = byName_.find(Fold(nickname));
    return it == byName_.end() ? nullptr : it->second.get();
}

void ChatServer::BroadcastOnline(const Client& client) {
    const std::string online = OnLineCommand("OnLine", client.account);
    FramePtr plain = Wrap(online);
    FramePtr listed = Wrap(online + OnLineCommand("CLOnLine", client.account));
    std::unordered_set<std::int64_t> holders;
    for (std::int64_t id : store_.ContactHolders(client.account.id)) holders.insert(id);
    for (auto& [folded, other] : byName_) {
        if (other.get() == &client) continue;
        SendFrame(*other, holders.count(other->account.id) ? listed : plain, {}, false);
    }
}

void ChatServer::BroadcastOffline(const Account& account) {
    FramePtr plain = Wrap(BuildCommand("OffLine", {account.nickname}));
    FramePtr listed =
        Wrap(BuildCommand("CLOffLine", {account.nickname, std::to_string(account.id)}));
    std::unordered_set<std::int64_t> holders;
    for (std::int64_t id : store_.ContactHolders(account.id)) holders.insert(id);
    for (auto& [folded, other] : byName_)
        SendFrame(*other, holders.count(other->account.id) ? listed : plain, {}, false);
}

// ---- Logon and registration -----------------------------------------------------------

asio::awaitable<void> ChatServer::OnLogin(ClientPtr client, Command cmd) {
    if (client->loggedOn || client->busy) {
        Drop(*client, "second logon on one connection");
        co_return;
    }
    const std::string& nick = cmd.Field(1);
    const std::string& password = cmd.Field(2);
    const std::string& mac = cmd.Field(3);
    const std::string refused = BuildCommand("RLogin", {"NO"});
    std::optional<Account> account = store_.FindByName(nick);
    if (!account || store_.IsBlacklisted("nick", account->nickname) ||
        store_.IsBlacklisted("ip", client->conn->RemoteAddress()) ||
        store_.IsBlacklisted("mac", mac)) {
        Send(*client, refused);
        co_return;
    }
    client->busy = true;
    const bool ok = co_await VerifyOff(password, account->passwordHash);
    client->busy = false;
    if (!client->open) co_return;
    // The account may have changed while the hash ran.
    account = store_.FindById(account->id);
    if (!ok || !account) {
        Log(LogLevel::Info, "refused logon for " + nick + " from " + client->conn->RemoteAddress());
        Send(*client, refused);
        co_return;
    }
    CompleteLogon(client, *account, password);
}

void ChatServer::CompleteLogon(const ClientPtr& client, const Account& account,
                               std::string_view password) {
    const std::string folded = Fold(account.nickname);
    bool takeover = false;
    if (auto it = byName_.find(folded); it != byName_.end()) {
        // A second logon of the same nickname: the older session learns why and ends.
        ClientPtr old = it->second;
        Send(*old, BuildCommand("AlreadyLogin", {}));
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

    const std::string local = client->conn->LocalAddress();
    const std::string voiceHost = config_.voiceHost.empty() ? local : config_.voiceHost;
    const std::string videoHost = config_.videoHost.empty() ? local : config_.videoHost;
    // The password field echoes what the client just sent; the store holds only a hash.
    Send(*client,
         BuildCommand(
             "RLogin",
             {"OK", account.nickname, password, account.country, std::to_string(account.type),
              std::to_string(account.age), account.restrictions, std::to_string(account.color),
              std::to_string(config_.voiceAnnouncePort), std::to_string(config_.videoAnnouncePort),
              account.paintAllowed ? "1" : "0", account.echoAllowed ? "1" : "0",
              std::to_string(account.id), voiceHost, videoHost}));
    Log(LogLevel::Info, "logon " + account.nickname + " from " + client->conn->RemoteAddress());

    // Messages kept while the user was away, in order; each leaves the store once its
    // frame has gone out, so a connection lost on the way keeps them for the next logon.
    std::string text;
    std::vector<std::int64_t> ids;
    auto flushOffline = [&] {
        if (text.empty()) return;
        SendFrame(*client, Wrap(text), [this, ids] {
            for (std::int64_t id : ids) store_.DeleteOffline(id);
        });
        text.clear();
        ids.clear();
    };
    for (const OfflineMessage& m : store_.OfflineFor(account.id)) {
        std::string c = BuildCommand(
            "PrivMsg", {m.senderName, m.html, m.windowName, std::to_string(m.senderId)});
        if (!text.empty() && text.size() + c.size() > kBatchText) flushOffline();
        text += c;
        ids.push_back(m.id);
        ++client->awaitingReceipt[Fold(m.senderName)];
    }
    flushOffline();

    if (!takeover) BroadcastOnline(*client);
}

asio::awaitable<void> ChatServer::OnNewUser(ClientPtr client, Command cmd) {
    if (client->busy) {
        Drop(*client, "registration while busy");
        co_return;
    }
    const std::string& nick = cmd.Field(1);
    const std::string password = cmd.Field(2);
    const std::string refused = BuildCommand("RNewUser", {"NO", nick, ""});
    if (!ValidNickname(nick) || password.size() < 5 || cmd.Field(3).size() > kMaxCountryLength ||
        cmd.Field(7).size() > kMaxEmailLength || store_.IsBlacklisted("nick", nick) ||
        store_.IsBlacklisted("ip", client->conn->RemoteAddress()) ||
        store_.IsBlacklisted("mac", cmd.Field(6)) || store_.FindByName(nick)) {
        Send(*client, refused);
        co_return;
    }
    client->busy = true;
    const std::string hash = co_await HashOff(password);
    client->busy = false;
    if (!client->open) co_return;
    Account a;
    a.nickname = nick;
    a.passwordHash = hash;
    a.country = cmd.Field(3);
    a.sex = SexFromGender(cmd.Field(4));
    a.age = cmd.IntField(5);
    a.email = cmd.Field(7);
    a.paintAllowed = config_.paintAllowedDefault;
    a.echoAllowed = config_.echoAllowedDefault;
    if (hash.empty() || !store_.CreateAccount(a)) {
        Send(*client, refused);
        co_return;
    }
    Log(LogLevel::Info, "registered " + nick + " from " + client->conn->RemoteAddress());
    // The client logs on with fields 2 and 3: echo what it just sent.
    Send(*client, BuildCommand("RNewUser", {"OK", nick, password}));
}

void ChatServer::OnKeepAlive(Client&, const Command&) {
    // Hearing anything at all keeps the session; the reply needs no answer.
}

// ---- Presence lists and contacts ------------------------------------------------------

void ChatServer::OnGetAllOnLine(Client& client, const Command&) {
    std::vector<std::string> commands;
    commands.reserve(byName_.size());
    for (auto& [folded, other] : byName_)
        if (other.get() != &client) commands.push_back(OnLineCommand("OnLine", other->account));
    SendMany(client, commands);
}

void ChatServer::OnGetCList(Client& client, const Command&) {
    std::vector<std::string> commands;
    for (auto& [id, nick] : store_.Contacts(client.account.id)) {
        auto it = byId_.find(id);
        if (it != byId_.end())
            commands.push_back(OnLineCommand("CLOnLine", it->second->account));
        else
            commands.push_back(BuildCommand("CLOffLine", {nick, std::to_string(id)}));
    }
    SendMany(client, commands);
}

void ChatServer::OnAddCList(Client& client, const Command& cmd) {
    std::optional<Account> target = store_.FindByName(cmd.Field(2));
    if (!target || target->id == client.account.id) {
        Drop(client, "no such contact");
        return;
    }
    store_.AddContact(client.account.id, target->id);
    auto it = byId_.find(target->id);
    if (it != byId_.end())
        Send(client, OnLineCommand("CLOnLine", it->second->account));
    else
        Send(client, BuildCommand("CLOffLine", {target->nickname, std::to_string(target->id)}));
}

void ChatServer::OnDelCList(Client& client, const Command& cmd) {
    std::optional<Account> target = store_.FindByName(cmd.Field(2));
    if (target) store_.RemoveContact(client.account.id, target->id);
    Send(client, BuildCommand("RDelCList", {target ? target->nickname : cmd.Field(2)}));
}

void ChatServer::OnGetBInfo(Client& client, const Command&) {
    std::vector<std::string> commands;
    for (const std::string& line : store_.InfoLines())
        commands.push_back(BuildCommand("RGetBInfo", {line}));
    SendMany(client, commands);
}

// ---- Private messages -----------------------------------------------------------------

void ChatServer::OnPrivMsg(Client& client, const Command& cmd) {
    const std::string& html = cmd.Field(3);
    const std::string& window = cmd.Field(4);
    const Account& self = client.account;
    Client* peer = FindOnline(cmd.Field(1));
    std::optional<Account> stored;
    if (!peer) {
        stored = store_.FindByName(cmd.Field(1));
        if (!stored) {
            Send(client, BuildCommand("TechMsg", {"User " + cmd.Field(1) + " does not exist."}));
            return;
        }
    }
    const Account& target = peer ? peer->account : *stored;
    if (peer) {
        SendFrame(*peer, Wrap(BuildCommand(
                             "PrivMsg", {self.nickname, html, window, std::to_string(self.id)})));
        ++peer->awaitingReceipt[client.folded];
        Send(client, BuildCommand("RPrivMsg", {target.nickname, "OK", window}));
    } else {
        if (!store_.StoreOffline(target.id, self.id, self.nickname, html, window)) {
            Send(client, BuildCommand("TechMsg", {"The message could not be stored."}));
            return;
        }
        Send(client, BuildCommand("RPrivMsg", {target.nickname, "STORED", window}));
    }
    ++stats_.relayed;
    store_.QueueHistory(self.id, self.nickname, target.id, target.nickname, html);
    ScheduleFlush();
}

void ChatServer::OnRRPrivMsg(Client& client, const Command& cmd) {
    // Only a user who was sent a message may confirm it, and only to its sender.
    auto it = client.awaitingReceipt.find(Fold(cmd.Field(1)));
    if (it == client.awaitingReceipt.end()) {
        Drop(client, "receipt for no message");
        return;
    }
    if (--it->second <= 0) client.awaitingReceipt.erase(it);
    if (Client* sender = FindOnline(cmd.Field(1)))
        Send(*sender, BuildCommand("RRPrivMsg", {client.account.nickname, cmd.Field(2)}));
}

// ---- File offers ----------------------------------------------------------------------

void ChatServer::OnPrivFile(Client& client, const Command& cmd) {
    Client* peer = FindOnline(cmd.Field(1));
    if (!peer || peer == &client) {
        // Nobody can answer: tell the sender the way a refusal would.
        Send(client, BuildCommand("RPrivFile", {cmd.Field(1), "NO", "", ""}));
        return;
    }
    peer->offersFrom.insert(client.folded);
    SendFrame(*peer,
              Wrap(BuildCommand("PrivFile", {client.account.nickname, cmd.Field(3), cmd.Field(4),
                                             std::to_string(client.account.id)})));
}

void ChatServer::OnRPrivFile(Client& client, const Command& cmd) {
    // Answers go only to a user whose offer is still open, so nobody can point another
    // client's file sender at an address it did not ask for.
    auto it = client.offersFrom.find(Fold(cmd.Field(2)));
    if (it == client.offersFrom.end()) {
        Drop(client, "answer to no offer");
        return;
    }
    client.offersFrom.erase(it);
    Client* offerer = FindOnline(cmd.Field(2));
    if (!offerer) return;
    if (cmd.Field(1) == "NO")
        Send(*offerer, BuildCommand("RPrivFile", {client.account.nickname, "NO", "", ""}));
    else
        Send(*offerer, BuildCommand("RPrivFile", {client.account.nickname, cmd.Field(1),
                                                  cmd.Field(3), cmd.Field(4)}));
}

// ---- Details and photo ----------------------------------------------------------------

void ChatServer::OnGetInfo(Client& client, const Command& cmd) {
    std::optional<Account> a = store_.FindByName(cmd.Field(1));
    if (!a) {
        Drop(client, "details of no user");
        return;
    }
    Send(client, BuildCommand("RGetInfo", {a->nickname, a->country, a->sex.empty() ? "" : a->sex,
                                           std::to_string(a->age)}));
}

void ChatServer::OnGetPhoto(Client& client, const Command& cmd) {
    std::optional<Account> a = store_.FindByName(cmd.Field(1));
    if (!a) {
        Drop(client, "photo of no user");
        return;
    }
    Send(client, BuildCommand("RGetPhoto", {a->nickname, EscapeBinaryField(store_.Photo(a->id))}));
}

asio::awaitable<void> ChatServer::OnSetInfo(ClientPtr client, Command cmd) {
    const bool admin = client->account.type >= 3;
    const std::string& shown = cmd.Field(1);
    if (!admin && Fold(shown) != client->folded) {
        Drop(*client, "details of another user");
        co_return;
    }
    std::optional<Account> target = store_.FindByName(shown);
    if (!target) {
        Drop(*client, "details of no user");
        co_return;
    }
    const bool self = target->id == client->account.id;
    std::string nick = cmd.Field(2).empty() ? target->nickname : cmd.Field(2);
    const bool rename = nick != target->nickname;
    auto refuse = [&](std::string text) { Send(*client, BuildCommand("TechMsg", {text})); };
    if (rename) {
        if (!admin) {
            Drop(*client, "rename by a non-administrator");
            co_return;
        }
        if (!ValidNickname(nick)) co_return refuse("The nickname " + nick + " is not allowed.");
        if (!self && byId_.count(target->id))
            co_return refuse("A user who is online cannot be renamed.");
    }
    const std::string password = cmd.Field(6);
    if (!password.empty() && password.size() < 5)
        co_return refuse("A password needs at least 5 characters.");
    if (cmd.Field(3).size() > kMaxCountryLength) co_return refuse("Unknown country.");

    // The details window fills its password box with the viewer's own password, so an
    // administrator saving someone else's details sends the administrator's password:
    // that must not become the other user's.
    std::string newHash;
    if (!password.empty()) {
        const std::int64_t targetId = target->id;
        client->busy = true;
        const bool same = co_await VerifyOff(password, target->passwordHash);
        bool adminOwn = false;
        if (!same && !self) adminOwn = co_await VerifyOff(password, client->account.passwordHash);
        if (!same && !adminOwn) newHash = co_await HashOff(password);
        client->busy = false;
        if (!client->open) co_return;
        target = store_.FindById(targetId);
        if (!target) co_return;
    }
    const std::string sex = SexFromGender(cmd.Field(4));
    const int age = cmd.IntField(5);
    if (!store_.UpdateDetails(target->id, nick, cmd.Field(3), sex, age))
        co_return refuse("The nickname " + nick + " is already taken.");
    if (!newHash.empty()) store_.UpdatePassword(target->id, newHash);

    if (auto it = byId_.find(target->id); it != byId_.end()) {
        Client& online = *it->second;
        const std::string oldFolded = online.folded;
        online.account.country = cmd.Field(3);
        online.account.sex = sex;
        online.account.age = age;
        if (!newHash.empty()) online.account.passwordHash = newHash;
        if (rename) {
            // Only the administrator's own session can be renamed while online.
            ClientPtr keep = byName_[oldFolded];
            byName_.erase(oldFolded);
            BroadcastOffline(online.account);
            online.account.nickname = nick;
            online.folded = Fold(nick);
            byName_[online.folded] = keep;
            BroadcastOnline(online);
        }
    }
    if (rename) {
        client->renamedFrom = Fold(shown);
        client->renamedTo = nick;
    }
    Send(*client,
         BuildCommand("RSetInfo", {nick, cmd.Field(3), sex, std::to_string(age), password, shown}));
}

void ChatServer::OnSetPhoto(Client& client, const Command& cmd) {
    const bool admin = client.account.type >= 3;
    std::string shown = cmd.Field(1);
    if (!client.renamedFrom.empty() && Fold(shown) == client.renamedFrom) shown = client.renamedTo;
    if (!admin && Fold(shown) != client.folded) {
        Drop(client, "photo of another user");
        return;
    }
    std::optional<Account> target = store_.FindByName(shown);
    if (!target) {
        Drop(client, "photo of no user");
        return;
    }
    const std::string photo = UnescapeBinaryField(cmd.Field(2));
    if (!photo.empty() && (photo.size() > config_.photoMaxBytes || !LooksLikeJpeg(photo))) {
        Drop(client, "photo too large or not a JPEG");
        return;
    }
    store_.SetPhoto(target->id, photo);
}

// ---- Search ---------------------------------------------------------------------------

void ChatServer::OnFind(Client& client, const Command& cmd) {
    const std::string none = BuildCommand("RFind", {"NO"});
    std::optional<FindQuery> query = ParseFindQuery(cmd.Field(1));
    if (!query) {
        Send(client, none);
        return;
    }
    std::vector<Account> hits = store_.Find(*query, config_.findMaxHits);
    if (hits.empty()) {
        Send(client, none);
        return;
    }
    std::vector<std::string> commands;
    for (const Account& a : hits) {
        const bool online = byId_.count(a.id) != 0;
        commands.push_back(
            BuildCommand("RFind", {"OK", a.nickname, a.country, a.sex, std::to_string(a.age),
                                   online ? "Online" : "Offline", ""}));
    }
    SendMany(client, commands);
}

// ---- History --------------------------------------------------------------------------

std::int64_t ChatServer::ResolvePartner(const Command& cmd) {
    const std::int64_t id = cmd.IntField(1);
    if (id > 0) return id;
    if (std::optional<Account> a = store_.FindByName(cmd.Field(2))) return a->id;
    return 0;
}

void ChatServer::OnGetHList(Client& client, const Command&) {
    std::vector<std::string> commands;
    for (auto& [id, nick] : store_.HistoryPartners(client.account.id))
        commands.push_back(BuildCommand("HList", {std::to_string(id), nick}));
    SendMany(client, commands);
}

void ChatServer::OnGetHist(Client& client, const Command& cmd) {
    const std::int64_t partner = ResolvePartner(cmd);
    if (partner <= 0) {
        Drop(client, "history of no user");
        return;
    }
    std::string html;
    for (const HistoryLine& line :
         store_.History(client.account.id, partner, config_.historyMaxLines)) {
        if (!html.empty()) html += "\r\n";
        html += "<font size=\"3\" color=\"#";
        html += line.outgoing ? "000080" : "800000";
        html += "\"><b>" + line.senderName + " (" + TimeText(line.sentAt) + ")</b></font>: ";
        html += line.html;
        html += "<br>";
    }
    std::string nick = cmd.Field(2);
    if (nick.empty())
        if (std::optional<Account> a = store_.FindById(partner)) nick = a->nickname;
    Send(client, BuildCommand("Hist", {std::to_string(partner), nick, html}));
}

void ChatServer::OnDelHist(Client& client, const Command& cmd) {
    const std::int64_t partner = ResolvePartner(cmd);
    if (partner <= 0) {
        Drop(client, "history of no user");
        return;
    }
    store_.DeleteHistory(client.account.id, partner);
}

// ---- Timers ---------------------------------------------------------------------------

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
}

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
