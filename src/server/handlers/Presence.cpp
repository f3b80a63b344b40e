// SPDX-License-Identifier: MIT
// Who is online, and the contact list with each contact's presence.
#include <optional>
#include <string>
#include <vector>

#include "server/handlers/Handlers.h"

namespace tarnix::server {

namespace {

// CLOnLine when the contact is online, else CLOffLine.
std::string ContactCommand(ChatServer& server, std::int64_t id, const std::string& nickname) {
    if (const Client* online = server.OnlineById(id))
        return cmd::Encode(cmd::CLOnLine{ChatServer::Presence(online->account)});
    return cmd::Encode(cmd::CLOffLine{nickname, std::to_string(id)});
}

}  // namespace

void OnGetAllOnLine(ChatServer& server, Client& client, const cmd::GetAllOnLine&) {
    std::vector<std::string> commands;
    commands.reserve(server.Online().size());
    for (auto& [folded, other] : server.Online())
        if (other.get() != &client)
            commands.push_back(cmd::Encode(ChatServer::Presence(other->account)));
    server.SendMany(client, commands);
}

void OnGetCList(ChatServer& server, Client& client, const cmd::GetCList&) {
    std::vector<std::string> commands;
    for (auto& [id, nick] : server.Data().Contacts(client.account.id))
        commands.push_back(ContactCommand(server, id, nick));
    server.SendMany(client, commands);
}

void OnAddCList(ChatServer& server, Client& client, const cmd::AddCList& request) {
    std::optional<Account> target = server.Data().FindByName(request.nickname);
    if (!target || target->id == client.account.id) {
        server.Drop(client, "no such contact");
        return;
    }
    server.Data().AddContact(client.account.id, target->id);
    server.Send(client, ContactCommand(server, target->id, target->nickname));
}

void OnDelCList(ChatServer& server, Client& client, const cmd::DelCList& request) {
    std::optional<Account> target = server.Data().FindByName(request.nickname);
    if (target) server.Data().RemoveContact(client.account.id, target->id);
    server.Send(client, cmd::Encode(cmd::RDelCList{target ? target->nickname : request.nickname}));
}

}  // namespace tarnix::server
