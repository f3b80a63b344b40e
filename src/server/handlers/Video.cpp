// SPDX-License-Identifier: MIT
// Video on the chat side: a member announces that it publishes (VCapON) or stopped
// (VCapOFF), the room hears it, and the room keeps it as the member's video flag, which the
// member list (ChatOnLine) and GetVideoUsers report and the video relay goes by. The
// pictures themselves never pass here.
#include "server/handlers/Handlers.h"

namespace tarnix::server {

namespace {

RoomMember* Self(Room& room, Client& client) { return room.Find(client); }

}  // namespace

void OnVCapON(ChatServer& server, Client& client, const cmd::VCapON& request) {
    Room* room = MemberRoom(server, client, request.room);
    if (!room) return;
    RoomMember* self = Self(*room, client);
    if (!MayShowVideo(client.account)) {
        server.Drop(client, "video from a user who may not show it");
        return;
    }
    // An unseen member would show itself by publishing.
    if (self->invisible) {
        server.Drop(client, "video from an invisible member");
        return;
    }
    self->video = true;
    SendToRoom(server, *room,
               server.Wrap(cmd::Encode(cmd::VCapON{client.account.nickname, room->name})));
}

void OnVCapOFF(ChatServer& server, Client& client, const cmd::VCapOFF& request) {
    Room* room = MemberRoom(server, client, request.room);
    if (!room) return;
    std::string text;
    AppendVideoOff(text, *room, *Self(*room, client));
    if (!text.empty()) SendToRoom(server, *room, server.Wrap(text));
}

void OnVCapFrom(ChatServer& server, Client& client, const cmd::VCapFrom& request) {
    // Which slot or window watches is the client's own affair and nobody else reads it; the
    // subscription on the video connection is what counts. Only a publisher in a room the
    // sender shares is a sensible request.
    Client* publisher = server.FindOnline(request.publisher);
    if (publisher) {
        for (Room* room : server.Rooms().RoomsOf(client)) {
            const RoomMember* member = room->Find(*publisher);
            if (member && member->video) return;
        }
    }
    server.Drop(client, "watching nobody who publishes in the sender's rooms");
}

void OnGetVideoUsers(ChatServer& server, Client& client, const cmd::GetVideoUsers& request) {
    const Room* room = MemberRoom(server, client, request.room);
    if (!room) return;
    std::string text;
    for (const RoomMember& m : room->members)
        if (m.video) cmd::Append(text, cmd::VCapON{m.client->account.nickname, room->name});
    if (!text.empty()) server.Send(client, text);
}

void AppendVideoOff(std::string& text, const Room& room, RoomMember& member) {
    if (!member.video) return;
    member.video = false;
    cmd::Append(text, cmd::VCapOFF{member.client->account.nickname, room.name});
}

void StopBarredVideo(ChatServer& server, Client& client) {
    if (MayShowVideo(client.account)) return;
    for (Room* room : server.Rooms().RoomsOf(client)) {
        std::string text;
        if (RoomMember* member = room->Find(client)) AppendVideoOff(text, *room, *member);
        if (!text.empty()) SendToRoom(server, *room, server.Wrap(text));
    }
}

}  // namespace tarnix::server
