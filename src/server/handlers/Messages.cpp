// SPDX-License-Identifier: MIT
// Private messages: handed at once to an online peer (and kept until it confirms them),
// kept in the store for an offline one, and in both cases written to the history.
// Delivery receipts go back only to a real sender.
#include <optional>
#include <string>

#include "server/handlers/Handlers.h"

namespace tarnix::server {

bool OnPrivMsgNow(ChatServer& server, const ClientPtr& client, cmd::PrivMsg& request) {
    Client* peer = server.FindOnline(request.peer);
    if (!peer) return false;
    server.Deliver(client, *peer, std::move(request.html), std::move(request.window));
    return true;
}

// The peer was not online when the message came.
asio::awaitable<void> OnPrivMsg(ChatServer& server, ClientPtr client, cmd::PrivMsg request) {
    const auto query = [nick = request.peer](Store& s) { return s.FindByName(nick); };
    std::optional<Account> target = co_await server.Db(query);
    if (!client->open || !client->loggedOn) co_return;
    if (!target) {
        server.Send(*client,
                    cmd::Encode(cmd::TechMsg{"User " + request.peer + " does not exist."}));
        co_return;
    }
    // The peer may have logged on meanwhile.
    if (Client* peer = server.OnlineById(target->id)) {
        server.Deliver(client, *peer, std::move(request.html), std::move(request.window));
        co_return;
    }
    const Account self = client->account;
    OfflineEntry message{target->id, self.id, self.nickname, request.html, request.window};
    const int maxCount = server.Config().waitingMaxMessages;
    const auto maxBytes = static_cast<std::int64_t>(server.Config().waitingMaxBytes);
    const auto query2 = [&message, maxCount, maxBytes](Store& s) {
        return s.StoreOffline(message, maxCount, maxBytes);
    };
    const std::int64_t id = co_await server.Db(query2);
    if (!id) {
        server.Send(*client, cmd::Encode(cmd::TechMsg{ChatServer::BoxFullText(target->nickname)}));
        co_return;
    }
    server.Send(*client, cmd::Encode(cmd::RPrivMsg{target->nickname, "STORED", request.window}));
    server.RecordMessage(self, *target, request.html);
}

void OnRRPrivMsg(ChatServer& server, Client& client, const cmd::RRPrivMsg& request) {
    // Only a user who was sent a message may confirm it, and only to its sender.
    if (!server.Confirm(client, request.peer, request.window))
        server.Drop(client, "receipt for no message");
}

}  // namespace tarnix::server
