// SPDX-License-Identifier: MIT
// The info lines the client's ticker shows.
#include <string>
#include <vector>

#include "server/handlers/Handlers.h"

namespace tarnix::server {

void OnGetBInfo(ChatServer& server, Client& client, const cmd::GetBInfo&) {
    std::vector<std::string> commands;
    for (const std::string& line : server.Data().InfoLines())
        commands.push_back(cmd::Encode(cmd::RGetBInfo{line}));
    server.SendMany(client, commands);
}

}  // namespace tarnix::server
