// SPDX-License-Identifier: MIT
// The user search: the expression is read with a fixed grammar and only its values reach
// the store.
#include <optional>
#include <string>
#include <vector>

#include "protocol/FindGrammar.h"
#include "server/handlers/Handlers.h"

namespace tarnix::server {

asio::awaitable<void> OnFind(ChatServer& server, ClientPtr client, cmd::Find request) {
    // The same "NO" answer goes out both for a filter that does not parse and for a search with no
    // hits, so the client cannot tell the two apart.
    const std::string none = cmd::Encode(cmd::RFind{.result = "NO"});
    std::optional<FindQuery> query = ParseFindQuery(request.filter);
    if (!query) {
        server.Send(*client, none);
        co_return;
    }
    // The configured hit limit goes to the store with the parsed query, so the number of RFind
    // answers is capped there.
    const int limit = server.Config().findMaxHits;
    const auto search = [&](Store& s) { return s.Find(*query, limit); };
    std::vector<Account> hits = co_await server.Db(search);
    if (hits.empty()) {
        server.Send(*client, none);
        co_return;
    }
    std::vector<std::string> commands;
    for (const Account& a : hits) {
        // Online status comes from the sessions open when the answer is built, after the store
        // wait; it is not read from the store.
        const bool online = server.OnlineById(a.id) != nullptr;
        commands.push_back(cmd::Encode(cmd::RFind{.result = "OK",
                                                  .nickname = a.nickname,
                                                  .country = a.country,
                                                  .sex = a.sex,
                                                  .age = std::to_string(a.age),
                                                  .status = online ? "Online" : "Offline"}));
    }
    // All hits go out together, one RFind "OK" per account, in the order the store returned them.
    server.SendMany(*client, commands);
}

}  // namespace tarnix::server
