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

// Sends the presence of every online client except the requester, who is recognised by pointer
// identity; the reserve counts the requester too, so one slot stays unused.
void OnGetAllOnLine(ChatServer& server, Client& client, const cmd::GetAllOnLine&) {
    std::vector<std::string> commands;
    commands.reserve(server.Online().size());
    for (auto& [folded, other] : server.Online())
        if (other.get() != &client)
            commands.push_back(cmd::Encode(ChatServer::Presence(other->account)));
    server.SendMany(client, commands);
}

asio::awaitable<void> OnGetCList(ChatServer& server, ClientPtr client, cmd::GetCList) {
    const std::int64_t id = client->account.id;
    // The query needs only the owner's id, which is copied out of the account before the store
    // call is awaited.
    const auto query = [id](Store& s) { return s.Contacts(id); };
    const auto contacts = co_await server.Db(query);
    std::vector<std::string> commands;
    // Each contact's state is read from the online table at send time, so the reply reflects who
    // is online after the store answered, not before.
    for (auto& [contact, nick] : contacts)
        commands.push_back(ContactCommand(server, contact, nick));
    server.SendMany(*client, commands);
}

asio::awaitable<void> OnAddCList(ChatServer& server, ClientPtr client, cmd::AddCList request) {
    const std::int64_t id = client->account.id;
    // The lookup and the insert run in one store call; naming oneself finds the account but adds
    // nothing, and the account is still returned so the check below can refuse it.
    const auto query2 = [&](Store& s) {
        std::optional<Account> a = s.FindByName(request.nickname);
        if (a && a->id != id) s.AddContact(id, a->id);
        return a;
    };
    std::optional<Account> target = co_await server.Db(query2);
    // An unknown nickname or one's own name is a protocol breach and drops the client.
    if (!target || target->id == id) {
        server.Drop(*client, "no such contact");
        co_return;
    }
    // The session's contact set mirrors the store's list, so later presence changes of this
    // contact reach the client.
    client->contacts.insert(target->id);
    server.Send(*client, ContactCommand(server, target->id, target->nickname));
}

asio::awaitable<void> OnDelCList(ChatServer& server, ClientPtr client, cmd::DelCList request) {
    const std::int64_t id = client->account.id;
    // The removal runs even when the named user is not a contact.
    const auto query3 = [&](Store& s) {
        std::optional<Account> a = s.FindByName(request.nickname);
        if (a) s.RemoveContact(id, a->id);
        return a;
    };
    std::optional<Account> target = co_await server.Db(query3);
    // An unknown nickname is not an error: the reply still comes, echoing the name as requested
    // rather than the account's own spelling.
    if (target) client->contacts.erase(target->id);
    server.Send(*client, cmd::Encode(cmd::RDelCList{target ? target->nickname : request.nickname}));
}

}  // namespace tarnix::server
