// SPDX-License-Identifier: MIT
// Administration: what the "Admins Pack" window asks of tarnixd. CommandRules lets only
// administrators (type 3) through. A request the server cannot carry out (an unknown user,
// room or group, a bad value, the sender's own account) is answered with a TechMsg saying
// why and changes nothing; a change to an online user applies to the session at once.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "protocol/Ascii.h"
#include "server/Dates.h"
#include "server/Log.h"
#include "server/handlers/AdminText.h"
#include "server/handlers/Handlers.h"

namespace tarnix::server {

namespace {

// Upper bounds on a black-list entry's nickname, IP and MAC text; longer requests are refused
// before the store is touched.
constexpr std::size_t kMaxBanName = 26;
constexpr std::size_t kMaxBanIp = 45;
constexpr std::size_t kMaxBanMac = 50;
// Highest codec number and colour a request may set; the colour limit is 24 bits, 16777215.
constexpr int kMaxCodec = 32;
constexpr int kMaxColor = 0xFFFFFF;

void Tell(ChatServer& server, Client& client, std::string text) {
    // Wraps the text in a TechMsg and sends it to that client alone.
    server.Send(client, cmd::Encode(cmd::TechMsg{std::move(text)}));
}

// Compares after lower-casing, so the sender's own name in any case counts as its own.
bool IsOwn(const Client& client, std::string_view nickname) {
    return AsciiLower(nickname) == client.folded;
}

bool AllDigits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A number of at most `digits` digits no greater than `most`, or -1.
int SmallNumber(std::string_view s, std::size_t digits, int most) {
    // The digit limit keeps stoi within int range, and AllDigits rejects signs, spaces and empty
    // text; e.g. SmallNumber("4", 1, 3) and SmallNumber("12", 1, 3) both give -1.
    if (!AllDigits(s) || s.size() > digits) return -1;
    const int n = std::stoi(std::string(s));
    return n <= most ? n : -1;
}

// The checks of a date field: empty (no end) or a real YYYYMMDD.
bool DateOrEmpty(std::string_view date) { return date.empty() || IsDate(date); }

// The room a request names by group and room, or null with the reason told.
Room* NamedRoom(ChatServer& server, Client& client, std::string_view group, std::string_view name) {
    // The group name NO is always refused, whatever the registry holds.
    if (group == "NO" || !server.Rooms().HasGroup(group)) {
        Tell(server, client, AdminText::NoGroup(group));
        return nullptr;
    }
    Room* room = server.Rooms().Find(name);
    // The room is looked up by name alone, so one found under another group counts as missing.
    if (!room || room->group != group) {
        Tell(server, client, AdminText::NoRoom(name));
        return nullptr;
    }
    return room;
}

// An online user's session follows a change made to the account.
template <class Change>
void ApplyOnline(ChatServer& server, std::int64_t id, Change change) {
    // Changes only the session's copy of the account; the database write is the caller's.
    if (Client* online = server.OnlineById(id)) change(online->account);
}

// The account of nickname changed on the database by change(store, id) (false: as if there
// were none). An unknown user is told to the administrator while its session is open; the
// caller applies the change to an online user whether or not it still is.
template <class Change>
asio::awaitable<std::optional<Account>> ChangeAccount(ChatServer& server, const ClientPtr& client,
                                                      const std::string& nickname, Change change) {
    // The lookup and the change run in one call, and a change that reports false makes the result
    // empty, as for an unknown user.
    const auto query = [&](Store& s) {
        std::optional<Account> a = s.FindByName(nickname);
        if (a && !change(s, a->id)) a.reset();
        return a;
    };
    std::optional<Account> a = co_await server.Db(query);
    // The session may have closed during the wait, so the administrator is told only while it is
    // open.
    if (!a && client->open) Tell(server, *client, AdminText::NoUser(nickname));
    co_return a;
}

// A ban that holds today ends the banned nickname's session.
void EndBannedSession(ChatServer& server, std::string_view nickname, std::string_view expires) {
    if (Expired(expires, Today())) return;
    // An offline nickname needs nothing more.
    if (Client* online = server.FindOnline(nickname))
        server.CloseSession(*online, AdminText::Banned());
}

}  // namespace

// Administrators (type 3 and above) get the reason as a TechMsg; anyone else sending the command
// is disconnected with why.
void Refuse(ChatServer& server, Client& client, std::string text, std::string_view why) {
    if (client.account.type >= 3)
        Tell(server, client, std::move(text));
    else
        server.Drop(client, why);
}

// Answered at once from memory, with no store access.
void OnGetOnLineCount(ChatServer& server, Client& client, const cmd::GetOnLineCount&) {
    server.Send(client, cmd::Encode(cmd::RGetOnLineCount{std::to_string(server.OnlineCount())}));
}

// Answers with nickname NO for an unknown user; the reply waits on the store, so the session is
// checked again afterwards.
asio::awaitable<void> OnGetAInfo(ChatServer& server, ClientPtr client, cmd::GetAInfo request) {
    const auto query = [&request](Store& s) { return s.FindByName(request.nickname); };
    const std::optional<Account> found = co_await server.Db(query);
    if (!client->open) co_return;
    if (!found) {
        server.Send(*client, cmd::Encode(cmd::RGetAInfo{.nickname = "NO"}));
        co_return;
    }
    const Account& a = *found;
    // Field 11 once carried the password; only a salted hash is kept, and nothing is sent.
    cmd::RGetAInfo info{.nickname = a.nickname,
                        .country = a.country,
                        .sex = a.sex,
                        .age = std::to_string(a.age),
                        .type = std::to_string(a.type),
                        .expiry = WireDate(a.typeExpires),
                        .rights = a.restrictions,
                        .status = "OffLine",
                        .ip = a.lastIp,
                        .color = std::to_string(a.color),
                        .unusedSecret = {},
                        .room = {},
                        .group = {},
                        .mac = a.lastMac,
                        .email = a.email,
                        .painter = a.paintAllowed ? "1" : "0",
                        .echo = a.echoAllowed ? "1" : "0"};
    // An online user's live address and first room replace the stored last address and the empty
    // room fields.
    if (const Client* online = server.OnlineById(a.id)) {
        info.status = "OnLine";
        info.ip = online->conn->RemoteAddress();
        if (const std::vector<Room*> rooms = server.Rooms().RoomsOf(*online); !rooms.empty()) {
            info.room = rooms.front()->name;
            info.group = rooms.front()->group;
        }
    }
    server.Send(*client, cmd::Encode(info));
}

// Deleting one's own account is refused before any store access.
asio::awaitable<void> OnDelUser(ChatServer& server, ClientPtr client, cmd::DelUser request) {
    if (IsOwn(*client, request.nickname)) {
        Tell(server, *client, AdminText::OwnDelete());
        co_return;
    }
    const std::optional<Account> gone =
        co_await ChangeAccount(server, client, request.nickname,
                               [](Store& s, std::int64_t id) { return s.DeleteAccount(id); });
    if (!gone) co_return;
    server.NicknameChanged(gone->nickname, {});
    Log(LogLevel::Info, "account " + gone->nickname + " deleted by " + client->account.nickname);
    // The answer first, then what the deletion makes everyone online hear.
    if (client->open) Tell(server, *client, AdminText::UserDeleted(gone->nickname));
    // The deleted user's session, if open, is closed, and every online client drops the account
    // from its in-memory contacts.
    if (Client* online = server.OnlineById(gone->id))
        server.CloseSession(*online, AdminText::Deleted());
    for (const auto& [folded, other] : server.Online()) other->contacts.erase(gone->id);
}

void OnCloseUser(ChatServer& server, Client& client, const cmd::CloseUser& request) {
    // The closing text is checked before any target is looked up.
    if (request.text.size() > kMaxAdminText) {
        Tell(server, client, AdminText::TextTooLong());
        return;
    }
    Client* target = server.FindOnline(request.nickname);
    if (!target) {
        Tell(server, client, AdminText::NotOnline(request.nickname));
        return;
    }
    // A copy, so the log line does not depend on target once its session is closed.
    const std::string nick = target->account.nickname;
    // The sender's own session may be the one that ends: the answer goes first.
    Tell(server, client, AdminText::SessionClosed(nick));
    server.CloseSession(*target, request.text);
    Log(LogLevel::Info, "session of " + nick + " closed by " + client.account.nickname);
}

asio::awaitable<void> OnSetUserType(ChatServer& server, ClientPtr client,
                                    cmd::SetUserType request) {
    // A single digit from 0 to 3; checks run in order: own account, type, then expiry date.
    const int type = SmallNumber(request.type, 1, 3);
    if (IsOwn(*client, request.nickname)) {
        Tell(server, *client, AdminText::OwnType());
        co_return;
    }
    if (type < 0) {
        Tell(server, *client, AdminText::BadType());
        co_return;
    }
    if (!DateOrEmpty(request.expiry)) {
        Tell(server, *client, AdminText::BadDate(request.expiry));
        co_return;
    }
    const std::optional<Account> a = co_await ChangeAccount(
        server, client, request.nickname,
        [&](Store& s, std::int64_t id) { return s.SetUserType(id, type, request.expiry); });
    if (!a) co_return;
    ApplyOnline(server, a->id, [&](Account& online) {
        // The store keeps the requested type, but an expiry already past leaves the live session
        // at type 0; e.g. type 2 with yesterday's date gives the session 0.
        online.type = Expired(request.expiry, Today()) ? 0 : type;
        online.typeExpires = request.expiry;
    });
    Log(LogLevel::Info, "user type of " + a->nickname + " set to " + request.type + " by " +
                            client->account.nickname);
    if (client->open) Tell(server, *client, AdminText::TypeChanged(a->nickname));
}

asio::awaitable<void> OnSetRest(ChatServer& server, ClientPtr client, cmd::SetRest request) {
    // Each flag must be exactly "0" or "1"; anything else changes nothing.
    const auto flag = [](const std::string& f) { return f == "0" || f == "1"; };
    if (!flag(request.painter) || !flag(request.echo)) {
        Tell(server, *client, AdminText::BadPermissions());
        co_return;
    }
    const bool paint = request.painter == "1", echo = request.echo == "1";
    const std::optional<Account> a = co_await ChangeAccount(
        server, client, request.nickname,
        [&](Store& s, std::int64_t id) { return s.SetPermissions(id, paint, echo); });
    if (!a) co_return;
    ApplyOnline(server, a->id, [&](Account& online) {
        online.paintAllowed = paint;
        online.echoAllowed = echo;
    });
    if (client->open) Tell(server, *client, AdminText::PermissionsChanged(a->nickname));
}

asio::awaitable<void> OnSetUColor(ChatServer& server, ClientPtr client, cmd::SetUColor request) {
    // Up to 8 digits, at most 0xFFFFFF: "16777215" passes, "16777216" and "FF0000" give -1.
    const int color = SmallNumber(request.color, 8, kMaxColor);
    if (color < 0) {
        Tell(server, *client, AdminText::BadColor());
        co_return;
    }
    const std::optional<Account> a =
        co_await ChangeAccount(server, client, request.nickname,
                               [&](Store& s, std::int64_t id) { return s.SetColor(id, color); });
    if (!a) co_return;
    ApplyOnline(server, a->id, [&](Account& online) { online.color = color; });
    // Everyone online hears it, the sender too: contact lists and room windows repaint.
    const FramePtr frame =
        server.Wrap(cmd::Encode(cmd::SetUColor{a->nickname, std::to_string(color)}));
    for (const auto& [folded, other] : server.Online()) server.SendFrame(*other, frame);
}

void OnMoveUser(ChatServer& server, Client& client, const cmd::MoveUser& request) {
    // Group and room are checked before the target, so a bad room is reported even for an offline
    // user.
    const Room* room = NamedRoom(server, client, request.group, request.room);
    if (!room) return;
    Client* target = server.FindOnline(request.nickname);
    if (!target) {
        Tell(server, client, AdminText::NotOnline(request.nickname));
        return;
    }
    // The client answers MoveRoom with a JoinRoom without password: that one passes.
    target->movedTo = AsciiLower(room->name);
    server.Send(*target, cmd::Encode(cmd::MoveRoom{room->group, room->name}));
    // The administrator hears of the move when MoveRoom is sent, before the target has joined.
    Tell(server, client, AdminText::Moved(target->account.nickname, room->name));
}

asio::awaitable<void> OnDelGroup(ChatServer& server, ClientPtr client, cmd::DelGroup request) {
    // Checked before and again after the store call, since the registry may lose the group while
    // the deletion is awaited.
    if (request.group == "NO" || !server.Rooms().HasGroup(request.group)) {
        Tell(server, *client, AdminText::NoGroup(request.group));
        co_return;
    }
    const auto query = [&request](Store& s) { return s.DeleteGroup(request.group); };
    // False from the store is answered like an unknown group.
    const bool deleted = co_await server.Db(query);
    RoomRegistry& rooms = server.Rooms();
    if (!deleted || !rooms.HasGroup(request.group)) {
        if (client->open) Tell(server, *client, AdminText::NoGroup(request.group));
        co_return;
    }
    const std::string& by = client->account.nickname;
    // Each room's members are sent CloseRoom naming the administrator before the room leaves the
    // registry; the empty group is removed afterwards.
    for (const Room* listed : rooms.RoomsIn(request.group)) {
        Room* room = rooms.Find(listed->name);
        SendToRoom(server, *room, server.Wrap(cmd::Encode(cmd::CloseRoom{room->name, by})));
        rooms.Delete(*room);
    }
    rooms.RemoveGroup(request.group);
    Log(LogLevel::Info, "group " + request.group + " deleted by " + by);
    if (client->open) Tell(server, *client, AdminText::GroupDeleted(request.group));
}

asio::awaitable<void> OnSetCodec(ChatServer& server, ClientPtr client, cmd::SetCodec request) {
    // At most two digits and no more than kMaxCodec, so 0 to 32.
    const int codec = SmallNumber(request.codec, 2, kMaxCodec);
    if (codec < 0) {
        Tell(server, *client, AdminText::BadCodec());
        co_return;
    }
    Room* room = NamedRoom(server, *client, request.group, request.room);
    if (!room) co_return;
    // Only permanent rooms are written to the store; others change in memory alone.
    if (room->permanent) {
        const std::int64_t storeId = room->storeId;
        const auto query = [storeId, codec](Store& s) { return s.SetRoomCodec(storeId, codec); };
        co_await server.Db(query);
        // The room pointer may be stale after the wait, so the room is found again and must keep
        // the same storeId; otherwise it was removed or replaced.
        room = server.Rooms().Find(request.room);
        if (!room || room->storeId != storeId) {
            if (client->open) Tell(server, *client, AdminText::NoRoom(request.room));
            co_return;
        }
    }
    room->codec = codec;
    if (client->open) Tell(server, *client, AdminText::CodecSet(room->name, codec));
}

asio::awaitable<void> OnGetBlack(ChatServer& server, ClientPtr client, cmd::GetBlack) {
    const auto query = [](Store& s) { return s.Bans(); };
    const std::vector<Ban> bans = co_await server.Db(query);
    if (!client->open) co_return;
    std::vector<std::string> rows;
    rows.reserve(bans.size());
    // One RGetBlack line per entry, with the expiry in wire date form, sent together.
    for (const Ban& b : bans)
        rows.push_back(cmd::Encode(cmd::RGetBlack{b.nickname, b.ip, WireDate(b.expires), b.mac}));
    server.SendMany(*client, rows);
}

asio::awaitable<void> OnAddBlack(ChatServer& server, ClientPtr client, cmd::AddBlack request) {
    const Client& self = *client;
    // Refuses any entry that would cover the sender: its nickname, its current address or its last
    // MAC, the MAC compared without case.
    if (IsOwn(self, request.nickname) ||
        (!request.ip.empty() && request.ip == self.conn->RemoteAddress()) ||
        (!request.mac.empty() && AsciiLower(request.mac) == AsciiLower(self.account.lastMac))) {
        Tell(server, *client, AdminText::OwnBan());
        co_return;
    }
    // A nickname is required; IP and MAC may be empty.
    if (request.nickname.empty() || request.nickname.size() > kMaxBanName) {
        Tell(server, *client, AdminText::BadBanName());
        co_return;
    }
    if (request.ip.size() > kMaxBanIp || request.mac.size() > kMaxBanMac) {
        Tell(server, *client, AdminText::BadBanAddress());
        co_return;
    }
    if (!DateOrEmpty(request.date)) {
        Tell(server, *client, AdminText::BadDate(request.date));
        co_return;
    }
    const Ban ban{request.nickname, request.ip, request.mac, request.date};
    const auto query = [&ban](Store& s) { return s.AddBan(ban); };
    const bool added = co_await server.Db(query);
    if (!client->open) co_return;
    // The store's refusal is reported as the nickname being listed already.
    if (!added) {
        Tell(server, *client, AdminText::Listed(request.nickname));
        co_return;
    }
    Log(LogLevel::Info, request.nickname + " black-listed by " + client->account.nickname);
    // The reply echoes the request's fields, with the date in wire form.
    server.Send(*client, cmd::Encode(cmd::RAddBlack{request.nickname, WireDate(request.date),
                                                    request.ip, request.mac}));
    // The confirmation goes out before any session the ban ends.
    EndBannedSession(server, request.nickname, request.date);
}

asio::awaitable<void> OnEditBlack(ChatServer& server, ClientPtr client, cmd::EditBlack request) {
    if (!DateOrEmpty(request.date)) {
        Tell(server, *client, AdminText::BadDate(request.date));
        co_return;
    }
    const auto query = [&request](Store& s) {
        return s.SetBanExpiry(request.nickname, request.date);
    };
    const bool changed = co_await server.Db(query);
    if (!client->open) co_return;
    // False from the store means the nickname has no entry.
    if (!changed) {
        Tell(server, *client, AdminText::NotListed(request.nickname));
        co_return;
    }
    server.Send(*client, cmd::Encode(cmd::REditBlack{request.nickname, WireDate(request.date)}));
    // Editing an entry for the sender's own nickname never ends its own session.
    if (!IsOwn(*client, request.nickname)) EndBannedSession(server, request.nickname, request.date);
}

asio::awaitable<void> OnDelBlack(ChatServer& server, ClientPtr client, cmd::DelBlack request) {
    // Removal leaves online sessions as they are.
    const auto query = [&request](Store& s) { return s.DeleteBan(request.nickname); };
    const bool deleted = co_await server.Db(query);
    if (!client->open) co_return;
    if (!deleted) {
        Tell(server, *client, AdminText::NotListed(request.nickname));
        co_return;
    }
    Log(LogLevel::Info,
        request.nickname + " taken off the black list by " + client->account.nickname);
    server.Send(*client, cmd::Encode(cmd::RDelBlack{request.nickname}));
}

asio::awaitable<void> OnGetInfoList(ChatServer& server, ClientPtr client, cmd::GetInfoList) {
    const auto query = [](Store& s) { return s.InfoLines(); };
    const std::vector<std::string> lines = co_await server.Db(query);
    if (!client->open) co_return;
    std::vector<std::string> replies;
    replies.reserve(lines.size());
    // One reply per stored line, sent together.
    for (const std::string& line : lines) replies.push_back(cmd::Encode(cmd::RGetInfoList{line}));
    server.SendMany(*client, replies);
}

asio::awaitable<void> OnAddInfoList(ChatServer& server, ClientPtr client,
                                    cmd::AddInfoList request) {
    if (request.text.empty() || request.text.size() > kMaxInfoLine) {
        Tell(server, *client, AdminText::BadInfoLine());
        co_return;
    }
    const auto query = [&request](Store& s) { return s.AddInfoLine(request.text); };
    const bool added = co_await server.Db(query);
    if (!client->open) co_return;
    // False from the store is reported as an existing line.
    if (!added) {
        Tell(server, *client, AdminText::InfoLineExists());
        co_return;
    }
    server.Send(*client, cmd::Encode(cmd::RAddInfoList{request.text}));
    // Every ticker online shows it at once.
    const FramePtr frame = server.Wrap(cmd::Encode(cmd::RGetBInfo{request.text}));
    for (const auto& [folded, other] : server.Online()) server.SendFrame(*other, frame);
}

asio::awaitable<void> OnDelInfoList(ChatServer& server, ClientPtr client,
                                    cmd::DelInfoList request) {
    const auto query = [&request](Store& s) { return s.DeleteInfoLine(request.text); };
    const bool deleted = co_await server.Db(query);
    if (!client->open) co_return;
    if (!deleted) {
        Tell(server, *client, AdminText::NoInfoLine());
        co_return;
    }
    // Unlike an addition, a removal is not broadcast to online tickers.
    server.Send(*client, cmd::Encode(cmd::RDelInfoList{request.text}));
}

asio::awaitable<void> OnSetPass(ChatServer& server, ClientPtr client, cmd::SetPass request) {
    // The password is never logged, neither here nor anywhere it passes.
    if (request.password.size() < kMinPassword) {
        Tell(server, *client, AdminText::ShortPassword());
        co_return;
    }
    // The account is looked up first so an unknown user is reported before any hashing is done.
    const auto query = [&request](Store& s) { return s.FindByName(request.nickname); };
    const std::optional<Account> a = co_await server.Db(query);
    if (!client->open) co_return;
    if (!a) {
        Tell(server, *client, AdminText::NoUser(request.nickname));
        co_return;
    }
    // The sender's session is marked busy only while the hash is awaited.
    client->busy = true;
    const std::string hash = co_await server.HashOff(client, request.password);
    client->busy = false;
    if (!client->open) co_return;
    const std::int64_t id = a->id;
    // An empty hash counts as failure; the write can also fail when the account is gone since the
    // lookup, and both are reported as an unknown user.
    const auto write = [id, &hash](Store& s) {
        return !hash.empty() && s.UpdatePassword(id, hash);
    };
    const bool changed = co_await server.Db(write);
    if (!client->open) co_return;
    if (!changed) {
        Tell(server, *client, AdminText::NoUser(request.nickname));
        co_return;
    }
    Log(LogLevel::Info, "password of " + a->nickname + " set by " + client->account.nickname);
    Tell(server, *client, AdminText::PasswordChanged(a->nickname));
}

}  // namespace tarnix::server
