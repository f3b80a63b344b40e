// SPDX-License-Identifier: MIT
// File offers: the offer goes to the peer, the answer back to the offering user. The file
// itself travels directly between the two clients.
#include <string>

#include "server/handlers/Handlers.h"

namespace tarnix::server {

void OnPrivFile(ChatServer& server, Client& client, const Command& cmd) {
    Client* peer = server.FindOnline(cmd.Field(1));
    if (!peer || peer == &client) {
        // Nobody can answer: tell the sender the way a refusal would.
        server.Send(client, BuildCommand("RPrivFile", {cmd.Field(1), "NO", "", ""}));
        return;
    }
    peer->offersFrom.insert(client.folded);
    server.SendFrame(*peer, server.Wrap(BuildCommand(
                                "PrivFile", {client.account.nickname, cmd.Field(3), cmd.Field(4),
                                             std::to_string(client.account.id)})));
}

void OnRPrivFile(ChatServer& server, Client& client, const Command& cmd) {
    // Answers go only to a user whose offer is still open, so nobody can point another
    // client's file sender at an address it did not ask for.
    auto it = client.offersFrom.find(ChatServer::Fold(cmd.Field(2)));
    if (it == client.offersFrom.end()) {
        server.Drop(client, "answer to no offer");
        return;
    }
    client.offersFrom.erase(it);
    Client* offerer = server.FindOnline(cmd.Field(2));
    if (!offerer) return;
    if (cmd.Field(1) == "NO")
        server.Send(*offerer, BuildCommand("RPrivFile", {client.account.nickname, "NO", "", ""}));
    else
        server.Send(*offerer, BuildCommand("RPrivFile", {client.account.nickname, cmd.Field(1),
                                                         cmd.Field(3), cmd.Field(4)}));
}

}  // namespace tarnix::server
