// SPDX-License-Identifier: MIT
// Logon and registration: the password is checked or hashed off the event thread, then the
// session goes online, gets what waited for it, and everyone online hears of it.
#include <string>
#include <vector>

#include "server/Log.h"
#include "server/Nicknames.h"
#include "server/handlers/Handlers.h"

namespace tarnix::server {

namespace {

// Messages kept while the user was away, in order; each leaves the store once its frame
// has gone out, so a connection lost on the way keeps them for the next logon.
void SendOfflineMessages(ChatServer& server, Client& client) {
    Store& store = server.Data();
    std::string text;
    std::vector<std::int64_t> ids;
    auto flush = [&] {
        if (text.empty()) return;
        server.SendFrame(client, server.Wrap(text), [&store, ids] {
            for (std::int64_t id : ids) store.DeleteOffline(id);
        });
        text.clear();
        ids.clear();
    };
    for (const OfflineMessage& m : store.OfflineFor(client.account.id)) {
        const std::string message = cmd::Encode(
            cmd::PrivMsgToClient{m.senderName, m.html, m.windowName, std::to_string(m.senderId)});
        if (!text.empty() && text.size() + message.size() > ChatServer::kBatchText) flush();
        text += message;
        ids.push_back(m.id);
        ++client.awaitingReceipt[AsciiLower(m.senderName)];
    }
    flush();
}

void CompleteLogon(ChatServer& server, const ClientPtr& client, const Account& account,
                   const std::string& password) {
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
    SendOfflineMessages(server, *client);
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
    Store& store = server.Data();
    const std::string refused = cmd::Encode(cmd::RLogin{.result = "NO"});
    const std::string address = client->conn->RemoteAddress();
    const std::string key = AsciiLower(request.nickname);
    client->busy = true;
    // Earlier failures on this account or from this address make the attempt wait first.
    const auto wait = server.Logons().Attempt(key, address, std::chrono::steady_clock::now());
    if (wait.count() > 0) co_await server.Pause(client, wait);
    std::optional<Account> account;
    if (ChatServer::Alive(*client)) account = store.FindByName(request.nickname);
    const bool barred = !account || store.IsBlacklisted("nick", account->nickname) ||
                        store.IsBlacklisted("ip", address) ||
                        store.IsBlacklisted("mac", request.mac);
    // Unknown and barred nicknames are hashed too, so the answer takes as long as for a
    // wrong password and tells nobody which nicknames exist.
    const bool ok = co_await server.VerifyOff(
        client, request.password, account ? account->passwordHash : server.DummyRecord());
    client->busy = false;
    if (!ChatServer::Alive(*client)) co_return;
    // The account may have changed while the hash ran.
    if (account) account = store.FindById(account->id);
    if (!ok || barred || !account) {
        server.Logons().Failed(key, address, std::chrono::steady_clock::now());
        LogPeer(LogLevel::Info, address,
                "refused logon for " + request.nickname + " from " + address);
        server.Send(*client, refused);
        co_return;
    }
    server.Logons().Succeeded(key);
    CompleteLogon(server, client, *account, request.password);
}

asio::awaitable<void> OnNewUser(ChatServer& server, ClientPtr client, cmd::NewUser request) {
    if (client->busy) {
        server.Drop(*client, "registration while busy");
        co_return;
    }
    Store& store = server.Data();
    const std::string& nick = request.nickname;
    const std::string refused = cmd::Encode(cmd::RNewUser{"NO", nick, ""});
    if (!ValidNewNickname(nick) || server.NicknameTaken(nick) || request.password.size() < 5 ||
        request.country.size() > kMaxCountryLength || request.email.size() > kMaxEmailLength ||
        store.IsBlacklisted("nick", nick) ||
        store.IsBlacklisted("ip", client->conn->RemoteAddress()) ||
        store.IsBlacklisted("mac", request.mac) || store.FindByName(nick)) {
        server.Send(*client, refused);
        co_return;
    }
    client->busy = true;
    const std::string hash = co_await server.HashOff(client, request.password);
    client->busy = false;
    if (!ChatServer::Alive(*client)) co_return;
    const ServerConfig& config = server.Config();
    Account a;
    a.nickname = nick;
    a.passwordHash = hash;
    a.country = request.country;
    a.sex = SexFromGender(request.gender);
    a.age = SafeStrToInt(request.age);
    a.email = request.email;
    a.paintAllowed = config.paintAllowedDefault;
    a.echoAllowed = config.echoAllowedDefault;
    if (hash.empty() || server.NicknameTaken(nick) || !store.CreateAccount(a)) {
        server.Send(*client, refused);
        co_return;
    }
    server.NicknameChanged({}, nick);
    LogPeer(LogLevel::Info, client->conn->RemoteAddress(),
            "registered " + nick + " from " + client->conn->RemoteAddress());
    // The client logs on with nickname and password: echo what it just sent.
    server.Send(*client, cmd::Encode(cmd::RNewUser{"OK", nick, request.password}));
}

}  // namespace tarnix::server
