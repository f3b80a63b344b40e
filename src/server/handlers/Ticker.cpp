// SPDX-License-Identifier: MIT
// The info lines the client's ticker shows.
#include <string>
#include <vector>

#include "server/handlers/Handlers.h"

namespace tarnix::server {

void OnGetBInfo(ChatServer& server, Client& client, const Command&) {
    std::vector<std::string> commands;
    for (const std::string& line : server.Data().InfoLines())
        commands.push_back(BuildCommand("RGetBInfo", {line}));
    server.SendMany(client, commands);
}

}  // namespace tarnix::server
