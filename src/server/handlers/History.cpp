// SPDX-License-Identifier: MIT
// The server-kept history of private messages: the partners, one conversation as HTML,
// and hiding the caller's own copy.
#include <algorithm>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "history/HistoryText.h"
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

// One line as the history shows it: the sender's name and time in the header colour of
// its direction, then the message.
std::string LineHead(const HistoryLine& line) {
    std::string head = "<font size=\"3\" color=\"#";
    head += line.outgoing ? "000080" : "800000";
    head += "\"><b>" + line.senderName + " (" + TimeText(line.sentAt) + ")</b></font>: ";
    return head;
}

std::string LineHtml(const HistoryLine& line) { return LineHead(line) + line.html + "<br>"; }

// The newest lines that fit maxBytes of HTML, oldest first, one per text line.
std::string HistoryHtml(const std::vector<HistoryLine>& lines, std::size_t maxBytes) {
    std::vector<std::string> heads(lines.size());
    std::size_t first = lines.size(), size = 0;
    for (; first > 0; --first) {
        const HistoryLine& line = lines[first - 1];
        std::string& head = heads[first - 1];
        head = LineHead(line);
        const std::size_t more = head.size() + line.html.size() + 4 + 2;  // <br> and CR LF
        if (size + more > maxBytes) break;
        size += more;
    }
    std::string html;
    html.reserve(size);
    for (std::size_t i = first; i < lines.size(); ++i) {
        if (!html.empty()) html += "\r\n";
        html += heads[i];
        html += lines[i].html;
        html += "<br>";
    }
    return html;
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
    // A long conversation is megabytes: built and enciphered on the work thread. The reply
    // must also fit the session's write queue, or it would end the session that asked.
    const ServerConfig& config = server.Config();
    const std::size_t maxBytes = std::min(config.historyMaxBytes, config.maxQueueBytes / 2);
    const auto build = [&server, &found, maxBytes] {
        return server.WrapOnce(cmd::Encode(cmd::Hist{std::to_string(found.partner), found.nickname,
                                                     HistoryHtml(found.lines, maxBytes)}));
    };
    FramePtr reply = co_await server.Work(*client, build);
    server.SendFrame(*client, std::move(reply));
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

// A search over the own history: every hit in one transmission, newest first; "NO" alone
// when nothing matches (or nothing was asked).
asio::awaitable<void> OnFindHist(ChatServer& server, ClientPtr client, cmd::FindHist request) {
    server.Flush();
    const std::string query = request.words.size() <= kHistorySearchMaxBytes
                                  ? HistoryMatchQuery(request.words)
                                  : std::string();
    std::vector<HistoryHit> hits;
    if (!query.empty()) {
        const std::int64_t id = client->account.id;
        const int limit = server.Config().historySearchMaxHits;
        const auto search = [id, &query, limit](Store& s) {
            return s.SearchHistory(id, query, limit);
        };
        hits = co_await server.Db(search);
        if (!client->open) co_return;
    }
    std::string text;
    for (const HistoryHit& hit : hits)
        cmd::Append(
            text, cmd::RFindHist{std::to_string(hit.partner), hit.partnerName, LineHtml(hit.line)});
    if (hits.empty()) text = cmd::Encode(cmd::RFindHist{.userId = "NO"});
    server.Send(*client, text);
}

}  // namespace tarnix::server
