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
    // Newest lines first, as long as they fit the reply limit; then back in order.
    const std::vector<HistoryLine> lines =
        server.Data().History(client.account.id, partner, server.Config().historyMaxLines);
    std::vector<std::string> kept;
    std::size_t size = 0;
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        std::string text = "<font size=\"3\" color=\"#";
        text += it->outgoing ? "000080" : "800000";
        text += "\"><b>" + it->senderName + " (" + TimeText(it->sentAt) + ")</b></font>: ";
        text += it->html;
        text += "<br>";
        size += text.size() + 2;
        if (size > server.Config().historyMaxReplyBytes) break;
        kept.push_back(std::move(text));
    }
    std::string html;
    html.reserve(size);
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
        if (!html.empty()) html += "\r\n";
        html += *it;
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
