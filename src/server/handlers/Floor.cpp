// SPDX-License-Identifier: MIT
// The floor of a room: hands, the microphone and the voice type. The rules are the room's
// Floor; here the sender's rights are looked up and what the floor did goes to every
// member of the room, the sender included, in one transmission.
#include "server/handlers/Handlers.h"
#include "server/store/Store.h"

namespace tarnix::server {

namespace {

// A member of the room named by nickname, or null (then the command was dropped).
Client* RoomMemberNamed(ChatServer& server, Client& client, Room& room, std::string_view nickname) {
    Client* target = server.FindOnline(nickname);
    if (!target || !room.Find(*target)) {
        server.Drop(client, "names nobody in the room");
        return nullptr;
    }
    return target;
}

void Tell(ChatServer& server, Client& client, const Room& room, const Floor::Outcome& outcome,
          std::string_view refusal) {
    if (!outcome) {
        server.Drop(client, refusal);
        return;
    }
    std::string text;
    AppendFloor(text, room, *outcome);
    if (!text.empty()) SendToRoom(server, room, server.Wrap(text));
}

}  // namespace

void OnSetHand(ChatServer& server, Client& client, const cmd::SetHand& request) {
    Room* room = MemberRoom(server, client, request.room);
    if (!room) return;
    Tell(server, client, *room, room->floor.ToggleHand(&client, MayTalk(client.account)),
         "hand from a user who may not talk");
}

void OnSetMic(ChatServer& server, Client& client, const cmd::SetMic& request) {
    Room* room = MemberRoom(server, client, request.room);
    if (!room) return;
    Client* target = RoomMemberNamed(server, client, *room, request.nickname);
    if (!target) return;
    Tell(server, client, *room,
         room->floor.GiveMic(&client, target, ModeratesRoom(*room, client),
                             MayTalk(target->account)),
         "microphone request against the floor rules");
}

void OnDelMic(ChatServer& server, Client& client, const cmd::DelMic& request) {
    Room* room = MemberRoom(server, client, request.room);
    if (!room) return;
    Client* target = RoomMemberNamed(server, client, *room, request.nickname);
    if (!target) return;
    // An owner moderates his room, but not the moderators in it.
    const bool mayRevoke =
        Moderates(client.account) || (OwnsRoom(*room, client) && !Moderates(target->account));
    Tell(server, client, *room, room->floor.TakeMic(&client, target, mayRevoke),
         "microphone release for a non-holder or without the right");
}

void OnRemoveAllHand(ChatServer& server, Client& client, const cmd::RemoveAllHand& request) {
    Room* room = MemberRoom(server, client, request.room);
    if (!room) return;
    if (!ModeratesRoom(*room, client)) {
        server.Drop(client, "hands lowered by a non-moderator");
        return;
    }
    Tell(server, client, *room, room->floor.LowerAllHands(), {});
}

asio::awaitable<void> OnSetVoiceType(ChatServer& server, ClientPtr client,
                                     cmd::SetVoiceType request) {
    Room* room = MemberRoom(server, *client, request.room);
    if (!room) co_return;
    if (!ModeratesRoom(*room, *client)) {
        server.Drop(*client, "voice type set by a non-moderator");
        co_return;
    }
    const Floor::Outcome outcome = room->floor.SetVoiceType(request.voiceType);
    Tell(server, *client, *room, outcome, "unknown voice type");
    // The room hears the change at once; a permanent room keeps it for the next start. The
    // room is not touched after the write, it may be gone by then.
    if (!outcome || outcome->empty() || !room->permanent) co_return;
    const std::int64_t storeId = room->storeId;
    const std::string voiceType(room->floor.VoiceType());
    const auto query = [storeId, &voiceType](Store& s) {
        return s.SetRoomVoiceType(storeId, voiceType);
    };
    co_await server.Db(query);
}

void OnMicON(ChatServer& server, Client& client, const cmd::MicON& request) {
    Room* room = MemberRoom(server, client, request.room);
    if (!room) return;
    // Only the holder talks; the voice relay goes by the room's holder.
    if (room->floor.Holder() != &client) server.Drop(client, "talking without the microphone");
}

}  // namespace tarnix::server
