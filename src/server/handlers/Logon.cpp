// SPDX-License-Identifier: MIT
// Logon and registration: the password is checked or hashed off the event thread, then the
// session goes online, everyone online hears of it, and what waited for it follows as its
// queue drains.
#include <chrono>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "server/Dates.h"
#include "server/Log.h"
#include "server/Nicknames.h"
#include "server/handlers/Handlers.h"

namespace tarnix::server {

namespace {

void CompleteLogon(ChatServer& server, const ClientPtr& client, const Account& account,
                   const std::string& password, std::unordered_set<std::int64_t> contacts) {
    client->contacts = std::move(contacts);
    const bool takeover = server.GoOnline(client, account);
    const ServerConfig& config = server.Config();
    const std::string local = client->conn->LocalAddress();
    // The password field echoes what the client just sent; the store holds only a hash.
    server.Send(*client, cmd::Encode(cmd::RLogin{
                             .result = "OK",
                             .nickname = account.nickname,
                             .password = password,
                             .country = account.country,
                             .type = std::to_string(account.type),
                             .age = std::to_string(account.age),
                             .restrictions = account.restrictions,
                             .color = std::to_string(account.color),
                             .voicePort = std::to_string(config.voiceAnnouncePort),
                             .videoPort = std::to_string(config.videoAnnouncePort),
                             .paintAllowed = account.paintAllowed ? "1" : "0",
                             .echoAllowed = account.echoAllowed ? "1" : "0",
                             .userId = std::to_string(account.id),
                             .voiceHost = config.voiceHost.empty() ? local : config.voiceHost,
                             .videoHost = config.videoHost.empty() ? local : config.videoHost,
                         }));
    Log(LogLevel::Info, "logon " + account.nickname + " from " + client->conn->RemoteAddress());
    server.StartOfflineDelivery(client);
    if (!takeover) server.BroadcastOnline(*client);
}

}  // namespace

std::string SexFromGender(std::string_view gender) {
    if (!gender.empty() && (gender[0] == 'M' || gender[0] == 'm')) return "M";
    if (!gender.empty() && (gender[0] == 'F' || gender[0] == 'f')) return "F";
    return "";
}

asio::awaitable<void> OnLogin(ChatServer& server, ClientPtr client, cmd::Login request) {
    if (client->loggedOn || client->busy) {
        server.Drop(*client, "second logon on one connection");
        co_return;
    }
    const std::string refused = cmd::Encode(cmd::RLogin{.result = "NO"});
    const std::string address = client->conn->RemoteAddress();
    const std::string key = AsciiLower(request.nickname);
    client->busy = true;
    // Earlier failures on this account or from this address make the attempt wait first.
    const auto wait = server.Logons().Attempt(key, address, std::chrono::steady_clock::now());
    if (wait.count() > 0) co_await server.Pause(client, wait);
    if (!ChatServer::Alive(*client)) co_return;
    struct Found {
        std::optional<Account> account;
        bool barred = true;
    };
    const std::string today = Today();
    const auto query = [&](Store& store) {
        Found f;
        f.account = store.FindByName(request.nickname);
        f.barred = !f.account || store.IsBanned(f.account->nickname, address, request.mac, today);
        return f;
    };
    const Found found = co_await server.Db(query);
    if (!ChatServer::Alive(*client)) co_return;
    // Unknown and barred nicknames are hashed too, so the answer takes as long as for a
    // wrong password and tells nobody which nicknames exist.
    const bool ok = co_await server.VerifyOff(
        client, request.password,
        found.account ? found.account->passwordHash : server.DummyRecord());
    if (!ChatServer::Alive(*client)) co_return;
    // The account may have changed while the hash ran.
    std::optional<Account> account;
    std::unordered_set<std::int64_t> contacts;
    if (ok && !found.barred) {
        const std::int64_t id = found.account->id;
        const auto query2 = [&](Store& store) {
            store.SetLastLogon(id, address, request.mac);
            std::optional<Account> a = store.FindById(id);
            if (a)
                for (auto& [contact, nick] : store.Contacts(id)) contacts.insert(contact);
            return a;
        };
        account = co_await server.Db(query2);
    }
    client->busy = false;
    if (!ChatServer::Alive(*client)) co_return;
    if (!ok || found.barred || !account) {
        server.Logons().Failed(key, address, std::chrono::steady_clock::now());
        LogPeer(LogLevel::Info, address,
                "refused logon for " + request.nickname + " from " + address);
        server.Send(*client, refused);
        co_return;
    }
    server.Logons().Succeeded(key);
    CompleteLogon(server, client, *account, request.password, std::move(contacts));
}

asio::awaitable<void> OnNewUser(ChatServer& server, ClientPtr client, cmd::NewUser request) {
    if (client->busy) {
        server.Drop(*client, "registration while busy");
        co_return;
    }
    const std::string& nick = request.nickname;
    const std::string refused = cmd::Encode(cmd::RNewUser{"NO", nick, ""});
    const std::string address = client->conn->RemoteAddress();
    if (!ValidNewNickname(nick) || server.NicknameTaken(nick) || request.password.size() < 5 ||
        request.country.size() > kMaxCountryLength || request.email.size() > kMaxEmailLength) {
        server.Send(*client, refused);
        co_return;
    }
    client->busy = true;
    const std::string today = Today();
    const auto query3 = [&](Store& store) {
        return !store.IsBanned(nick, address, request.mac, today) && !store.FindByName(nick);
    };
    const ServerConfig& config = server.Config();
    Account a;
    a.nickname = nick;
    a.country = request.country;
    a.sex = SexFromGender(request.gender);
    a.age = SafeStrToInt(request.age);
    a.email = request.email;
    a.paintAllowed = config.paintAllowedDefault;
    a.echoAllowed = config.echoAllowedDefault;
    const auto query4 = [&a](Store& store) { return store.CreateAccount(a); };
    std::optional<std::int64_t> created;
    bool unavailable = false;
    try {
        const bool free = co_await server.Db(query3);
        if (free) a.passwordHash = co_await server.HashOff(client, request.password);
        if (!ChatServer::Alive(*client)) co_return;
        // The folded nickname is held while the account is written, so that a registration
        // or rename running meanwhile cannot take a name that folds like it.
        if (free && !a.passwordHash.empty() && !server.NicknameTaken(nick)) {
            server.NicknameChanged({}, nick);
            try {
                created = co_await server.Db(query4);
            } catch (const StoreUnavailable&) {
                server.NicknameChanged(nick, {});
                throw;
            }
            if (!created) server.NicknameChanged(nick, {});
        }
    } catch (const StoreUnavailable&) {
        unavailable = true;  // logged once by Db
    }
    client->busy = false;
    if (unavailable) {
        // A server error, not "taken": the registration window hears that it failed, and
        // why, so the user may try the same name again later.
        std::string text = cmd::Encode(cmd::TechMsg{std::string(ChatServer::kDatabaseUnavailable)});
        cmd::Append(text, cmd::RNewUser{"ERROR", nick, ""});
        server.Send(*client, text);
        co_return;
    }
    if (!created) {
        server.Send(*client, refused);
        co_return;
    }
    LogPeer(LogLevel::Info, address, "registered " + nick + " from " + address);
    // The client logs on with nickname and password: echo what it just sent.
    server.Send(*client, cmd::Encode(cmd::RNewUser{"OK", nick, request.password}));
}

}  // namespace tarnix::server
