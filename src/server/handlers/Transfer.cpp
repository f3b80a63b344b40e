// SPDX-License-Identifier: MIT
// File offers: the offer goes to the peer, the answer back to the offering user. The file
// itself travels directly between the two clients. Open offers are kept per receiver by
// offering user and file name, so each of several offers between the same two users gets
// its own answer.
#include <string>

#include "server/handlers/Handlers.h"

namespace tarnix::server {
namespace {

// Open offers one client may hold unanswered; a client that offers more only fills the
// peer's memory, so further offers are refused until some are answered.
constexpr std::size_t MaxOpenOffers = 100;

void Refuse(ChatServer& server, Client& client, const std::string& peer,
            const std::string& fileName) {
    server.Send(client, cmd::Encode(cmd::RPrivFileToClient{peer, "NO", "", "", fileName}));
}

}  // namespace

void OnPrivFile(ChatServer& server, Client& client, const cmd::PrivFile& request) {
    Client* peer = server.FindOnline(request.peer);
    if (!peer || peer == &client || peer->offersFrom.size() >= MaxOpenOffers) {
        // Nobody can answer: tell the sender the way a refusal would.
        Refuse(server, client, request.peer, request.fileName);
        return;
    }
    peer->offersFrom.emplace(client.folded, request.fileName);
    server.SendFrame(*peer, server.Wrap(cmd::Encode(cmd::PrivFileToClient{
                                client.account.nickname, request.fileName, request.size,
                                std::to_string(client.account.id)})));
}

void OnRPrivFile(ChatServer& server, Client& client, const cmd::RPrivFile& request) {
    // Answers go only to a user whose offer of that file is still open, so nobody can point
    // another client's file sender at an address it did not ask for.
    const std::string offerer = AsciiLower(request.peer);
    auto it = client.offersFrom.find({offerer, request.fileName});
    // An answer without a file name (a client that does not send one) takes the first open
    // offer of that user.
    if (it == client.offersFrom.end() && request.fileName.empty()) {
        it = client.offersFrom.lower_bound({offerer, std::string()});
        if (it != client.offersFrom.end() && it->first != offerer) it = client.offersFrom.end();
    }
    if (it == client.offersFrom.end()) {
        server.Drop(client, "answer to no offer");
        return;
    }
    const std::string fileName = it->second;
    client.offersFrom.erase(it);
    Client* offeringClient = server.FindOnline(request.peer);
    if (!offeringClient) return;
    cmd::RPrivFileToClient answer{client.account.nickname, request.result, request.address,
                                  request.port, fileName};
    if (request.result == "NO") answer.address = answer.port = "";
    server.Send(*offeringClient, cmd::Encode(answer));
}

}  // namespace tarnix::server
