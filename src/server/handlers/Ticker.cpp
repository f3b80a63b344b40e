// SPDX-License-Identifier: MIT
// The info lines the client's ticker shows.
#include <string>
#include <vector>

#include "server/handlers/Handlers.h"

namespace tarnix::server {

asio::awaitable<void> OnGetBInfo(ChatServer& server, ClientPtr client, cmd::GetBInfo) {
    const auto query = [](Store& s) { return s.InfoLines(); };
    const auto lines = co_await server.Db(query);
    std::vector<std::string> commands;
    for (const std::string& line : lines) commands.push_back(cmd::Encode(cmd::RGetBInfo{line}));
    server.SendMany(*client, commands);
}

}  // namespace tarnix::server
