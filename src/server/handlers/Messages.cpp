// SPDX-License-Identifier: MIT
// Private messages: relayed at once to an online peer, kept for an offline one, and in
// both cases written to the history. Delivery receipts go back only to a real sender.
#include <optional>
#include <string>

#include "server/handlers/Handlers.h"

namespace tarnix::server {

void OnPrivMsg(ChatServer& server, Client& client, const Command& cmd) {
    const std::string& html = cmd.Field(3);
    const std::string& window = cmd.Field(4);
    const Account& self = client.account;
    Client* peer = server.FindOnline(cmd.Field(1));
    std::optional<Account> stored;
    if (!peer) {
        stored = server.Data().FindByName(cmd.Field(1));
        if (!stored) {
            server.Send(client,
                        BuildCommand("TechMsg", {"User " + cmd.Field(1) + " does not exist."}));
            return;
        }
    }
    const Account& target = peer ? peer->account : *stored;
    if (peer) {
        server.SendFrame(*peer, server.Wrap(BuildCommand("PrivMsg", {self.nickname, html, window,
                                                                     std::to_string(self.id)})));
        ++peer->awaitingReceipt[client.folded];
        server.Send(client, BuildCommand("RPrivMsg", {target.nickname, "OK", window}));
    } else {
        if (!server.Data().StoreOffline(target.id, self.id, self.nickname, html, window)) {
            server.Send(client, BuildCommand("TechMsg", {"The message could not be stored."}));
            return;
        }
        server.Send(client, BuildCommand("RPrivMsg", {target.nickname, "STORED", window}));
    }
    server.RecordMessage(self, target, html);
}

void OnRRPrivMsg(ChatServer& server, Client& client, const Command& cmd) {
    // Only a user who was sent a message may confirm it, and only to its sender.
    auto it = client.awaitingReceipt.find(ChatServer::Fold(cmd.Field(1)));
    if (it == client.awaitingReceipt.end()) {
        server.Drop(client, "receipt for no message");
        return;
    }
    if (--it->second <= 0) client.awaitingReceipt.erase(it);
    if (Client* sender = server.FindOnline(cmd.Field(1)))
        server.Send(*sender, BuildCommand("RRPrivMsg", {client.account.nickname, cmd.Field(2)}));
}

}  // namespace tarnix::server
