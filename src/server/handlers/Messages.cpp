// SPDX-License-Identifier: MIT
// Private messages: relayed at once to an online peer, kept for an offline one, and in
// both cases written to the history. Delivery receipts go back only to a real sender.
#include <optional>
#include <string>

#include "server/handlers/Handlers.h"

namespace tarnix::server {

void OnPrivMsg(ChatServer& server, Client& client, const cmd::PrivMsg& request) {
    const Account& self = client.account;
    Client* peer = server.FindOnline(request.peer);
    std::optional<Account> stored;
    if (!peer) {
        stored = server.Data().FindByName(request.peer);
        if (!stored) {
            server.Send(client,
                        cmd::Encode(cmd::TechMsg{"User " + request.peer + " does not exist."}));
            return;
        }
    }
    const Account& target = peer ? peer->account : *stored;
    if (peer) {
        server.SendFrame(
            *peer, server.Wrap(cmd::Encode(cmd::PrivMsgToClient{
                       self.nickname, request.html, request.window, std::to_string(self.id)})));
        ++peer->awaitingReceipt[client.folded];
        server.Send(client, cmd::Encode(cmd::RPrivMsg{target.nickname, "OK", request.window}));
    } else {
        if (!server.Data().StoreOffline(target.id, self.id, self.nickname, request.html,
                                        request.window)) {
            server.Send(client, cmd::Encode(cmd::TechMsg{"The message could not be stored."}));
            return;
        }
        server.Send(client, cmd::Encode(cmd::RPrivMsg{target.nickname, "STORED", request.window}));
    }
    server.RecordMessage(self, target, request.html);
}

void OnRRPrivMsg(ChatServer& server, Client& client, const cmd::RRPrivMsg& request) {
    // Only a user who was sent a message may confirm it, and only to its sender.
    auto it = client.awaitingReceipt.find(AsciiLower(request.peer));
    if (it == client.awaitingReceipt.end()) {
        server.Drop(client, "receipt for no message");
        return;
    }
    if (--it->second <= 0) client.awaitingReceipt.erase(it);
    if (Client* sender = server.FindOnline(request.peer))
        server.Send(*sender, cmd::Encode(cmd::RRPrivMsg{client.account.nickname, request.window}));
}

}  // namespace tarnix::server
