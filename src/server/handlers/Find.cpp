// SPDX-License-Identifier: MIT
// The user search: the expression is read with a fixed grammar and only its values reach
// the store.
#include <optional>
#include <string>
#include <vector>

#include "server/FindQuery.h"
#include "server/handlers/Handlers.h"

namespace tarnix::server {

void OnFind(ChatServer& server, Client& client, const Command& cmd) {
    const std::string none = BuildCommand("RFind", {"NO"});
    std::optional<FindQuery> query = ParseFindQuery(cmd.Field(1));
    if (!query) {
        server.Send(client, none);
        return;
    }
    std::vector<Account> hits = server.Data().Find(*query, server.Config().findMaxHits);
    if (hits.empty()) {
        server.Send(client, none);
        return;
    }
    std::vector<std::string> commands;
    for (const Account& a : hits) {
        const bool online = server.OnlineById(a.id) != nullptr;
        commands.push_back(
            BuildCommand("RFind", {"OK", a.nickname, a.country, a.sex, std::to_string(a.age),
                                   online ? "Online" : "Offline", ""}));
    }
    server.SendMany(client, commands);
}

}  // namespace tarnix::server
