// SPDX-License-Identifier: MIT
// The server-kept history of private messages: the partners, one conversation as HTML,
// and hiding the caller's own copy.
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "server/handlers/Handlers.h"

namespace tarnix::server {

namespace {

std::string TimeText(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &tm);
    return buf;
}

// The partner by user ID, or by nickname when the ID is empty; 0 when there is none.
std::int64_t ResolvePartner(ChatServer& server, const std::string& userId,
                            const std::string& nickname) {
    const std::int64_t id = SafeStrToInt(userId);
    if (id > 0) return id;
    if (std::optional<Account> a = server.Data().FindByName(nickname)) return a->id;
    return 0;
}

}  // namespace

void OnGetHList(ChatServer& server, Client& client, const cmd::GetHList&) {
    std::vector<std::string> commands;
    for (auto& [id, nick] : server.Data().HistoryPartners(client.account.id))
        commands.push_back(cmd::Encode(cmd::HList{std::to_string(id), nick}));
    server.SendMany(client, commands);
}

void OnGetHist(ChatServer& server, Client& client, const cmd::GetHist& request) {
    const std::int64_t partner = ResolvePartner(server, request.userId, request.nickname);
    if (partner <= 0) {
        server.Drop(client, "history of no user");
        return;
    }
    std::string html;
    for (const HistoryLine& line :
         server.Data().History(client.account.id, partner, server.Config().historyMaxLines)) {
        if (!html.empty()) html += "\r\n";
        html += "<font size=\"3\" color=\"#";
        html += line.outgoing ? "000080" : "800000";
        html += "\"><b>" + line.senderName + " (" + TimeText(line.sentAt) + ")</b></font>: ";
        html += line.html;
        html += "<br>";
    }
    std::string nick = request.nickname;
    if (nick.empty())
        if (std::optional<Account> a = server.Data().FindById(partner)) nick = a->nickname;
    server.Send(client, cmd::Encode(cmd::Hist{std::to_string(partner), nick, html}));
}

void OnDelHist(ChatServer& server, Client& client, const cmd::DelHist& request) {
    const std::int64_t partner = ResolvePartner(server, request.userId, request.nickname);
    if (partner <= 0) {
        server.Drop(client, "history of no user");
        return;
    }
    server.Data().DeleteHistory(client.account.id, partner);
}

}  // namespace tarnix::server
