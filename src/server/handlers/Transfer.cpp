// SPDX-License-Identifier: MIT
// File offers: the offer goes to the peer, the answer back to the offering user. The file
// itself travels directly between the two clients.
#include <string>

#include "server/handlers/Handlers.h"

namespace tarnix::server {

void OnPrivFile(ChatServer& server, Client& client, const cmd::PrivFile& request) {
    Client* peer = server.FindOnline(request.peer);
    if (!peer || peer == &client) {
        // Nobody can answer: tell the sender the way a refusal would.
        server.Send(client, cmd::Encode(cmd::RPrivFileToClient{request.peer, "NO", "", ""}));
        return;
    }
    peer->offersFrom.insert(client.folded);
    server.SendFrame(*peer, server.Wrap(cmd::Encode(cmd::PrivFileToClient{
                                client.account.nickname, request.fileName, request.size,
                                std::to_string(client.account.id)})));
}

void OnRPrivFile(ChatServer& server, Client& client, const cmd::RPrivFile& request) {
    // Answers go only to a user whose offer is still open, so nobody can point another
    // client's file sender at an address it did not ask for.
    auto it = client.offersFrom.find(AsciiLower(request.peer));
    if (it == client.offersFrom.end()) {
        server.Drop(client, "answer to no offer");
        return;
    }
    client.offersFrom.erase(it);
    Client* offerer = server.FindOnline(request.peer);
    if (!offerer) return;
    cmd::RPrivFileToClient answer{client.account.nickname, request.result, request.address,
                                  request.port};
    if (request.result == "NO") answer.address = answer.port = "";
    server.Send(*offerer, cmd::Encode(answer));
}

}  // namespace tarnix::server
