// SPDX-License-Identifier: MIT
// Rooms: the directory of groups and rooms, creating and entering a room, its member list,
// its text lines, invitations, leaving, and the administrators' line to everyone. The state
// is the server's RoomRegistry; the store is written only when a permanent room is made.
// Passwords and admin codes are hashed and checked on the hash pool, so a room may change
// while a handler waits: after each wait the room is looked up again.
#include <string>
#include <vector>

#include "protocol/pub.h"
#include "rooms/RoomDirectory.h"
#include "rooms/RoomText.h"
#include "server/Log.h"
#include "server/handlers/AdminText.h"
#include "server/handlers/Handlers.h"

namespace tarnix::server {

namespace {

// Booleans go on the wire as "1" or "0".
const char* Flag(bool on) { return on ? "1" : "0"; }

// Builds one member-list entry: the hand flag comes from the room's floor, and the mic flag is "1"
// only for the member who holds the floor.
cmd::ChatOnLine MemberLine(const Room& room, const RoomMember& member) {
    const Account& a = member.client->account;
    return {.nickname = a.nickname,
            .room = room.name,
            .owner = Flag(member.owner),
            .type = std::to_string(a.type),
            .restrictions = a.restrictions,
            .hand = Flag(room.floor.HandUp(member.client)),
            .mic = Flag(room.floor.Holder() == member.client),
            .color = std::to_string(a.color),
            .invisible = Flag(member.invisible),
            .video = Flag(member.video),
            .userId = std::to_string(a.id)};
}

// The voice type is appended to the same send only when asked for, which is on a fresh entry and
// not when an existing member asks again.
void SendJoined(ChatServer& server, Client& client, const Room& room, bool owner,
                bool withVoiceType) {
    const Account& a = client.account;
    std::string text = cmd::Encode(cmd::RJoinRoom{.room = room.name,
                                                  .owner = Flag(owner),
                                                  .group = room.group,
                                                  .type = std::to_string(a.type),
                                                  .restrictions = a.restrictions,
                                                  .color = std::to_string(a.color),
                                                  .userId = std::to_string(a.id)});
    if (withVoiceType) cmd::Append(text, cmd::SetVoiceType{room.floor.VoiceType(), room.name});
    server.Send(client, text);
}

}  // namespace

// One frame is shared by all recipients; a null `except` reaches every member.
void SendToRoom(ChatServer& server, const Room& room, const FramePtr& frame, const Client* except) {
    for (const RoomMember& m : room.members)
        if (m.client != except) server.SendFrame(*m.client, frame);
}

// Naming a room that does not exist or that the client is not in drops the client and yields null,
// so callers just return.
Room* MemberRoom(ChatServer& server, Client& client, std::string_view name) {
    Room* room = server.Rooms().Find(name);
    if (!room || !room->Find(client)) {
        server.Drop(client, "not in that room");
        return nullptr;
    }
    return room;
}

bool OwnsRoom(const Room& room, const Client& client) {
    // A nonzero ownerId equal to the account id makes an owner even without the member's flag;
    // otherwise the member's own flag decides, and a non-member is never an owner.
    if (room.ownerId != 0 && room.ownerId == client.account.id) return true;
    for (const RoomMember& m : room.members)
        if (m.client == &client) return m.owner;
    return false;
}

bool MayTalk(const Account& account) {
    const std::string& r = account.restrictions;
    // Position 2 or 3 of the restrictions string set to '1' forbids talking; a shorter string
    // leaves the missing positions unset, so "0010" blocks and "01" does not.
    return !(r.size() > 2 && r[2] == '1') && !(r.size() > 3 && r[3] == '1');
}

// Same scheme as MayTalk, with positions 1 and 3: "0100" forbids video.
bool MayShowVideo(const Account& account) {
    const std::string& r = account.restrictions;
    return !(r.size() > 1 && r[1] == '1') && !(r.size() > 3 && r[3] == '1');
}

// Translates the floor's change events, in their order, into commands appended to `text`.
void AppendFloor(std::string& text, const Room& room, const Floor::Events& events) {
    for (const Floor::Event& e : events) {
        // An event without a client yields an empty nickname.
        const std::string nick = e.who ? e.who->account.nickname : std::string();
        switch (e.change) {
            case Floor::Change::Hand:
                cmd::Append(text, cmd::SetHandToClient{nick});
                break;
            case Floor::Change::Mic:
                cmd::Append(text, cmd::SetMicToClient{nick});
                break;
            case Floor::Change::Unmic:
                cmd::Append(text, cmd::DelMicToClient{nick});
                break;
            case Floor::Change::HandsDown:
                cmd::Append(text, cmd::RemoveAllHandToClient{});
                break;
            case Floor::Change::VoiceType:
                cmd::Append(text, cmd::SetVoiceType{room.floor.VoiceType(), room.name});
                break;
        }
    }
}

// The name is copied first because Leave may remove the room, and later commands still need it.
void LeaveRoom(ChatServer& server, Room& room, Client& client) {
    const std::string name = room.name;
    const RoomRegistry::Departure gone = server.Rooms().Leave(room, client);
    // An emptied room has nobody left to tell.
    if (!gone.wasMember || gone.roomRemoved) return;
    // The microphone goes first (and on to the next hand in auto voice); an unseen member
    // leaves unseen.
    std::string text;
    AppendFloor(text, room, gone.floor);
    // Its viewers close its pictures before it goes from their lists.
    if (gone.member.video) cmd::Append(text, cmd::VCapOFF{client.account.nickname, name});
    if (!gone.member.invisible) cmd::Append(text, cmd::ChatOffLine{client.account.nickname, name});
    if (!text.empty()) SendToRoom(server, room, server.Wrap(text));
}

// One reply per group, each carrying its count of rooms.
void OnGetGroups(ChatServer& server, Client& client, const cmd::GetGroups&) {
    const RoomRegistry& rooms = server.Rooms();
    std::vector<std::string> replies;
    for (const std::string& group : rooms.Groups())
        replies.push_back(
            cmd::Encode(cmd::RGetGroups{group, std::to_string(rooms.RoomCount(group))}));
    server.SendMany(client, replies);
}

// Each room reports its visible member count, locked flag and permanent flag.
void OnGetRooms(ChatServer& server, Client& client, const cmd::GetRooms& request) {
    std::vector<std::string> replies;
    for (const Room* room : server.Rooms().RoomsIn(request.group))
        replies.push_back(
            cmd::Encode(cmd::RGetRooms{room->name, std::to_string(room->VisibleCount()),
                                       Flag(room->Locked()), Flag(room->permanent)}));
    // An empty or unknown group is answered with a single entry whose room is "NO".
    if (replies.empty()) replies.push_back(cmd::Encode(cmd::RGetRooms{.room = "NO"}));
    server.SendMany(client, replies);
}

asio::awaitable<void> OnNewRoom(ChatServer& server, ClientPtr client, cmd::NewRoom request) {
    RoomRegistry& rooms = server.Rooms();
    const Account& self = client->account;
    // Asked before and again after hashing, which another creation may have overtaken.
    auto refusal = [&]() -> std::string {
        // Refusal "1": an invalid name, an unknown group, or a name already in use.
        if (!IsValidRoomName(request.room) || !rooms.HasGroup(request.group) ||
            rooms.Find(request.room))
            return cmd::Encode(cmd::RNewRoom{"NO", "1", request.room});
        // Refusal "2": a user who does not moderate may own one room at a time, and the reply
        // names that room.
        if (!Moderates(self))
            if (const Room* owned = rooms.OwnedBy(self.id))
                return cmd::Encode(cmd::RNewRoom{"NO", "2", owned->name});
        return {};
    };
    if (std::string no = refusal(); !no.empty()) {
        server.Send(*client, no);
        co_return;
    }
    Room room;
    room.name = request.room;
    room.group = request.group;
    room.ownerId = self.id;
    // Asking for a permanent room without moderating quietly makes a temporary one.
    room.permanent = request.permanent == "1" && Moderates(self);
    // The busy flag spans both hash waits.
    client->busy = true;
    if (!request.password.empty())
        room.passwordHash = co_await server.HashOff(client, request.password);
    if (!request.adminCode.empty())
        room.adminCodeHash = co_await server.HashOff(client, request.adminCode);
    client->busy = false;
    // A client that closed or logged off while hashing gets no answer and no room.
    if (!client->open || !client->loggedOn) co_return;
    if (std::string no = refusal(); !no.empty()) {
        server.Send(*client, no);
        co_return;
    }
    // A permanent room is written to the store first and registered only once the store returns
    // its id.
    if (room.permanent) {
        const StoredRoom stored{.group = room.group,
                                .name = room.name,
                                .ownerId = room.ownerId,
                                .voiceType = room.floor.VoiceType(),
                                .passwordHash = room.passwordHash,
                                .adminCodeHash = room.adminCodeHash};
        const auto query = [&stored](Store& s) { return s.CreatePermanentRoom(stored); };
        const std::optional<std::int64_t> id = co_await server.Db(query);
        // The registry may have changed during the write: look the name up again. A stored
        // room is registered even when its maker has gone, as it would be at the next start.
        RoomRegistry& now = server.Rooms();
        // A failed write, or a name taken during the write, ends in refusal "1"; a successful
        // write under a taken name stays stored.
        if (!id || now.Find(room.name)) {
            if (id)
                Log(LogLevel::Warning, "permanent room " + room.name +
                                           " was stored while a room of that name was made; it "
                                           "appears at the next start");
            if (client->open)
                server.Send(*client, cmd::Encode(cmd::RNewRoom{"NO", "1", request.room}));
            co_return;
        }
        room.storeId = *id;
        // The room is moved into the registry, so `made` refers to the registry's copy.
        const Room& made = now.Add(std::move(room));
        Log(LogLevel::Info, "permanent room " + made.name + " made by " + self.nickname);
        if (client->open)
            server.Send(*client, cmd::Encode(cmd::RNewRoom{"OK", made.name, Flag(made.Locked())}));
        co_return;
    }
    // A temporary room also records its creating client.
    room.creator = client.get();
    const Room& made = rooms.Add(std::move(room));
    Log(LogLevel::Info, "temporary room " + made.name + " made by " + self.nickname);
    server.Send(*client, cmd::Encode(cmd::RNewRoom{"OK", made.name, Flag(made.Locked())}));
}

asio::awaitable<void> OnJoinRoom(ChatServer& server, ClientPtr client, cmd::JoinRoom request) {
    RoomRegistry& rooms = server.Rooms();
    const Account& self = client->account;
    const std::string unknown =
        cmd::Encode(cmd::TechMsg{"The room " + request.room + " does not exist."});
    Room* room = rooms.Find(request.room);
    if (!room) {
        server.Send(*client, unknown);
        co_return;
    }
    // A member who asks again gets the joined reply without the voice type, and no hashing
    // happens.
    if (const RoomMember* member = room->Find(*client)) {
        SendJoined(server, *client, *room, member->owner, false);
        co_return;
    }
    // The hashes are copied so that, after the wait, a room remade under the same name can be told
    // apart.
    const std::string passwordHash = room->passwordHash;
    const std::string adminCodeHash = room->adminCodeHash;
    bool owner = room->ownerId == self.id;
    // Sent here by an administrator: this entry passes the lock.
    const bool moved = !client->movedTo.empty() && client->movedTo == AsciiLower(room->name);
    client->busy = true;
    // The admin code is checked only for a non-owner, when the room has one and the request gives
    // one; a match makes the entrant an owner.
    if (!owner && !adminCodeHash.empty() && !request.adminCode.empty())
        owner = co_await server.VerifyOff(client, request.adminCode, adminCodeHash);
    // Without a password check, entry is granted to owners, to members moved here, to moderators,
    // and to anyone when the room has no password.
    bool admitted = owner || moved || Moderates(self) || passwordHash.empty();
    if (!admitted && !request.password.empty())
        admitted = co_await server.VerifyOff(client, request.password, passwordHash);
    client->busy = false;
    if (!client->open || !client->loggedOn) co_return;
    room = rooms.Find(request.room);
    if (!room) {
        server.Send(*client, unknown);
        co_return;
    }
    // The room was made anew while the hash ran: what was checked is not its password.
    if (room->passwordHash != passwordHash || room->adminCodeHash != adminCodeHash)
        admitted = false;
    if (!admitted) {
        server.Send(*client, cmd::Encode(cmd::RJoinRNO{}));
        co_return;
    }
    // A move is used once: a later entry to the same room needs its password again.
    if (moved) client->movedTo.clear();
    // Only moderators may enter unseen; others asking for it enter seen.
    const bool invisible = request.invisible == "1" && Moderates(self);
    const std::size_t most = server.Config().maxRoomsPerSession;
    switch (rooms.Enter(*room, *client, owner, invisible, most)) {
        case RoomRegistry::Join::TooManyRooms:
            server.Send(
                *client,
                cmd::Encode(cmd::TechMsg{"You are in " + std::to_string(most) +
                                         " rooms already. Leave one before entering another."}));
            co_return;
        case RoomRegistry::Join::AlreadyMember:
            // Another entry of this client may have completed while the hashes ran.
            SendJoined(server, *client, *room, room->Find(*client)->owner, false);
            co_return;
        case RoomRegistry::Join::Joined:
            break;
    }
    // A fresh entry gets the joined reply followed by the room's voice type.
    SendJoined(server, *client, *room, owner, true);
    // An unseen entrant is not announced to the room.
    if (invisible) co_return;
    // The arrival line goes to every other member, not to the entrant.
    const FramePtr arrival = server.Wrap(cmd::Encode(MemberLine(*room, *room->Find(*client))));
    SendToRoom(server, *room, arrival, client.get());
}

void OnExitRoom(ChatServer& server, Client& client, const cmd::ExitRoom& request) {
    if (Room* room = MemberRoom(server, client, request.room)) LeaveRoom(server, *room, client);
}

void OnGetChatUsers(ChatServer& server, Client& client, const cmd::GetChatUsers& request) {
    const Room* room = MemberRoom(server, client, request.room);
    if (!room) return;
    std::vector<std::string> members;
    members.reserve(room->members.size());
    // Members are listed in floor order.
    for (const RoomMember* m : room->FloorOrder()) {
        // An unseen member is listed to himself only, marked so.
        if (m->invisible && m->client != &client) continue;
        members.push_back(cmd::Encode(MemberLine(*room, *m)));
    }
    server.SendMany(client, members);
}

void OnChatMsg(ChatServer& server, Client& client, const cmd::ChatMsg& request) {
    const Room* room = MemberRoom(server, client, request.room);
    if (!room) return;
    const Account& self = client.account;
    const ServerConfig& config = server.Config();
    // A picture is checked for the paint right, GIF signature and size; a text line is checked for
    // the text right instead.
    const bool picture = !request.picture.empty();
    if (picture) {
        if (!self.paintAllowed) {
            server.Drop(client, "room picture from a user who may not paint");
            return;
        }
        // The signature and the size are measured on the unescaped bytes, not on the escaped
        // field.
        const std::string gif = UnescapeBinaryField(request.picture);
        if (!gif.starts_with("GIF87a") && !gif.starts_with("GIF89a")) {
            server.Drop(client, "room picture that is not a GIF");
            return;
        }
        if (gif.size() > config.pictureMaxBytes) {
            server.Drop(client, "room picture too large");
            return;
        }
    } else if (!self.restrictions.empty() && self.restrictions[0] == '1') {
        // No text stops lines, not drawings.
        server.Drop(client, "room line from a user without text");
        return;
    }
    // Both kinds must start with the sender's own header and fit in chatMaxBytes.
    if (!HasRoomTextHeader(request.html, self.nickname)) {
        server.Drop(client, "room line without the sender's own header");
        return;
    }
    if (request.html.size() > config.chatMaxBytes) {
        server.Drop(client, "room line too long");
        return;
    }
    // The line rate is counted per client, across all of its rooms.
    if (!server.Rooms().TakeLine(client, config.chatLines, RoomRegistry::Clock::now())) {
        server.Drop(client, "room lines too fast");
        return;
    }
    // Wrapped once: every member, the sender too, gets the same bytes.
    SendToRoom(server, *room,
               server.Wrap(cmd::Encode(
                   cmd::ChatMsg{room->name, self.nickname, request.html, request.picture})));
}

// Inviting requires membership of the room; an offline invitee earns the sender a notice instead
// of a drop.
void OnInvite(ChatServer& server, Client& client, const cmd::Invite& request) {
    const Room* room = MemberRoom(server, client, request.room);
    if (!room) return;
    Client* invitee = server.FindOnline(request.invitee);
    if (!invitee) {
        server.Send(client,
                    cmd::Encode(cmd::TechMsg{"User " + request.invitee + " is not online."}));
        return;
    }
    // The invitation names the invitee as its account spells it, whatever spelling the request
    // used.
    server.Send(*invitee,
                cmd::Encode(cmd::Invite{invitee->account.nickname, client.account.nickname,
                                        room->group, room->name}));
}

// Text over kMaxAdminText is refused with a notice; otherwise one frame goes to every online
// client, the sender included.
void OnSysMsg(ChatServer& server, Client& client, const cmd::SysMsg& request) {
    if (request.text.size() > kMaxAdminText) {
        server.Send(client, cmd::Encode(cmd::TechMsg{AdminText::TextTooLong()}));
        return;
    }
    const FramePtr frame = server.Wrap(cmd::Encode(cmd::SysMsg{request.text}));
    for (const auto& [folded, other] : server.Online()) server.SendFrame(*other, frame);
}

// Each room is left with the usual notices, and only then does the registry forget the client.
void LeaveRooms(ChatServer& server, Client& client) {
    RoomRegistry& rooms = server.Rooms();
    for (Room* room : rooms.RoomsOf(client)) LeaveRoom(server, *room, client);
    rooms.Forget(client);
}

// In each room the others see the old name go offline followed by the member line under the new
// name; unseen members are skipped.
void RenameInRooms(ChatServer& server, Client& client, const std::string& oldNickname) {
    for (Room* room : server.Rooms().RoomsOf(client)) {
        const RoomMember* member = room->Find(client);
        if (!member || member->invisible) continue;
        std::string text = cmd::Encode(cmd::ChatOffLine{oldNickname, room->name});
        cmd::Append(text, MemberLine(*room, *member));
        SendToRoom(server, *room, server.Wrap(text), &client);
    }
}

}  // namespace tarnix::server
