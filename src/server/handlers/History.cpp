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
std::int64_t ResolvePartner(Store& store, const std::string& userId, const std::string& nickname) {
    const std::int64_t id = SafeStrToInt(userId);
    if (id > 0) return id;
    if (std::optional<Account> a = store.FindByName(nickname)) return a->id;
    return 0;
}

}  // namespace

// History reads come after the batch of what was relayed so far (the database thread runs
// calls in order), so they see every message.

asio::awaitable<void> OnGetHList(ChatServer& server, ClientPtr client, cmd::GetHList) {
    server.Flush();
    const std::int64_t id = client->account.id;
    const auto query = [id](Store& s) { return s.HistoryPartners(id); };
    const auto partners = co_await server.Db(query);
    std::vector<std::string> commands;
    for (auto& [partner, nick] : partners)
        commands.push_back(cmd::Encode(cmd::HList{std::to_string(partner), nick}));
    server.SendMany(*client, commands);
}

asio::awaitable<void> OnGetHist(ChatServer& server, ClientPtr client, cmd::GetHist request) {
    server.Flush();
    struct Found {
        std::int64_t partner = 0;
        std::string nickname;
        std::vector<HistoryLine> lines;
    };
    const std::int64_t id = client->account.id;
    const int limit = server.Config().historyMaxLines;
    const auto query2 = [&](Store& s) {
        Found f;
        f.partner = ResolvePartner(s, request.userId, request.nickname);
        if (f.partner <= 0) return f;
        f.lines = s.History(id, f.partner, limit);
        f.nickname = request.nickname;
        if (f.nickname.empty())
            if (std::optional<Account> a = s.FindById(f.partner)) f.nickname = a->nickname;
        return f;
    };
    Found found = co_await server.Db(query2);
    if (found.partner <= 0) {
        server.Drop(*client, "history of no user");
        co_return;
    }
    // Newest lines first, as long as they fit the reply limit; then back in order.
    const std::vector<HistoryLine>& lines = found.lines;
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
    server.Send(*client,
                cmd::Encode(cmd::Hist{std::to_string(found.partner), found.nickname, html}));
}

asio::awaitable<void> OnDelHist(ChatServer& server, ClientPtr client, cmd::DelHist request) {
    server.Flush();
    const std::int64_t id = client->account.id;
    const auto query3 = [&](Store& s) {
        const std::int64_t partner = ResolvePartner(s, request.userId, request.nickname);
        if (partner > 0) s.DeleteHistory(id, partner);
        return partner > 0;
    };
    const bool known = co_await server.Db(query3);
    if (!known) server.Drop(*client, "history of no user");
}

}  // namespace tarnix::server
