// SPDX-License-Identifier: MIT
// Moderation: kicking a member, restricting him, closing a room and clearing its text.
// Moderators and administrators (types 2 and 3) act everywhere; a room's owner acts in his
// room. Moderators and administrators are never kicked or restricted; anything else is
// dropped.
#include <algorithm>
#include <string>
#include <vector>

#include "server/Log.h"
#include "server/handlers/AdminText.h"
#include "server/handlers/Handlers.h"
#include "server/store/Store.h"

namespace tarnix::server {

namespace {

bool ValidRights(std::string_view rights) {
    return rights.size() == 4 &&
           std::all_of(rights.begin(), rights.end(), [](char c) { return c == '0' || c == '1'; });
}

}  // namespace

void OnKikUser(ChatServer& server, Client& client, const cmd::KikUser& request) {
    RoomRegistry& rooms = server.Rooms();
    Client* target = server.FindOnline(request.nickname);
    if (!target) {
        Refuse(server, client, AdminText::NotOnline(request.nickname), "kick of nobody");
        return;
    }
    if (Moderates(target->account)) {
        server.Drop(client, "kick of a moderator");
        return;
    }
    const std::string& by = client.account.nickname;
    const bool everywhere = Moderates(client.account);
    std::vector<Room*> from;
    for (Room* room : rooms.RoomsOf(*target))
        if (everywhere || OwnsRoom(*room, client)) from.push_back(room);
    // An administrator's kick also reaches a user in no room: his room windows close.
    if (from.empty() && client.account.type < 3) {
        server.Drop(client, "kick from no room the sender moderates");
        return;
    }
    std::string closes;
    if (everywhere) {
        cmd::Append(closes, cmd::CloseChat{"ALL", by, "all rooms"});
    } else {
        for (const Room* room : from)
            cmd::Append(closes, cmd::CloseChat{room->name, by, room->name});
    }
    server.Send(*target, closes);
    for (Room* room : from) LeaveRoom(server, *room, *target);
    Log(LogLevel::Info, target->account.nickname + " kicked by " + by);
}

asio::awaitable<void> OnSetRDot(ChatServer& server, ClientPtr client, cmd::SetRDot request) {
    if (!ValidRights(request.rights)) {
        Refuse(server, *client, AdminText::BadRights(), "restriction string not four flags");
        co_return;
    }
    std::optional<Account> target;
    if (const Client* found = server.FindOnline(request.nickname)) {
        target = found->account;
    } else {
        const auto query = [&request](Store& s) { return s.FindByName(request.nickname); };
        target = co_await server.Db(query);
        if (!client->open) co_return;
    }
    if (!target) {
        Refuse(server, *client, AdminText::NoUser(request.nickname), "restriction on nobody");
        co_return;
    }
    if (Moderates(*target)) {
        server.Drop(*client, "restriction on a moderator");
        co_return;
    }
    // Looked up by id: the member may have logged on during the look-up.
    Client* online = server.OnlineById(target->id);
    std::vector<Room*> rooms = online ? server.Rooms().RoomsOf(*online) : std::vector<Room*>{};
    const bool allowed = Moderates(client->account) ||
                         std::any_of(rooms.begin(), rooms.end(),
                                     [&](const Room* r) { return OwnsRoom(*r, *client); });
    if (!allowed) {
        server.Drop(*client, "restriction without the right");
        co_return;
    }
    const std::int64_t id = target->id;
    const auto write = [id, &request](Store& s) { return s.SetRestrictions(id, request.rights); };
    if (!co_await server.Db(write)) co_return;
    // The member and his rooms are looked up again: he may have come, gone or moved during
    // the write. The change stands even when the sender has gone.
    online = server.OnlineById(id);
    if (!online) co_return;
    rooms = server.Rooms().RoomsOf(*online);
    online->account.restrictions = request.rights;
    const std::string nick = online->account.nickname;
    // The member and everybody in his rooms hear it once; then each room's floor follows
    // (clients lower the hand themselves on any of the first three flags).
    std::vector<Client*> told{online};
    for (const Room* room : rooms)
        for (const RoomMember& m : room->members)
            if (std::find(told.begin(), told.end(), m.client) == told.end())
                told.push_back(m.client);
    const FramePtr frame = server.Wrap(cmd::Encode(cmd::SetRDot{nick, request.rights}));
    for (Client* c : told) server.SendFrame(*c, frame);
    const bool dropHand = request.rights.substr(0, 3).find('1') != std::string::npos;
    for (Room* room : rooms) {
        std::string text;
        AppendFloor(text, *room, room->floor.Restrict(online, dropHand, MayTalk(online->account)));
        if (!text.empty()) SendToRoom(server, *room, server.Wrap(text));
    }
    StopBarredVideo(server, *online);
}

asio::awaitable<void> OnDelRoom(ChatServer& server, ClientPtr client, cmd::DelRoom request) {
    Room* room = server.Rooms().Find(request.room);
    if (!room) {
        Refuse(server, *client, AdminText::NoRoom(request.room), "closing no room");
        co_return;
    }
    if (!ModeratesRoom(*room, *client)) {
        server.Drop(*client, "room closed by a non-moderator");
        co_return;
    }
    if (room->permanent) {
        // The stored row goes first, so a refused write leaves the room as it was. Then the
        // room is looked up again: it may have been closed during the write.
        const std::int64_t storeId = room->storeId;
        const auto query = [storeId](Store& s) { return s.DeleteRoom(storeId); };
        co_await server.Db(query);
        room = server.Rooms().Find(request.room);
        if (!room || !room->permanent || room->storeId != storeId) co_return;
    }
    const std::string& by = client->account.nickname;
    SendToRoom(server, *room, server.Wrap(cmd::Encode(cmd::CloseRoom{room->name, by})));
    Log(LogLevel::Info, "room " + room->name + " closed by " + by);
    server.Rooms().Delete(*room);
}

void OnClearChat(ChatServer& server, Client& client, const cmd::ClearChat& request) {
    const Room* room = MemberRoom(server, client, request.room);
    if (!room) return;
    if (!ModeratesRoom(*room, client)) {
        server.Drop(client, "chat cleared by a non-moderator");
        return;
    }
    SendToRoom(server, *room, server.Wrap(cmd::Encode(cmd::ClearChatToClient{room->name})));
}

}  // namespace tarnix::server
