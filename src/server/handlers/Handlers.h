// SPDX-License-Identifier: MIT
// The command handlers of tarnixd, one source file per command family. CommandRules says
// which command goes where and checks the sender before any of these runs. A handler that
// needs the store is a coroutine and reaches it through ChatServer::Db (one call, one trip
// to the database thread); the others stay plain functions.
#pragma once

#include <asio/awaitable.hpp>
#include <cstddef>
#include <string>
#include <string_view>

#include "protocol/commands/Commands.h"
#include "server/ChatServer.h"

namespace tarnix::server {

// Account fields as registration and the details window may set them.
constexpr std::size_t kMaxCountryLength = 8;
constexpr std::size_t kMaxEmailLength = 128;
// "M", "F" or empty, from the gender text the client sends.
std::string SexFromGender(std::string_view gender);

// Logon.cpp: logon and registration.
asio::awaitable<void> OnLogin(ChatServer& server, ClientPtr client, cmd::Login request);
asio::awaitable<void> OnNewUser(ChatServer& server, ClientPtr client, cmd::NewUser request);

// KeepAlive.cpp
void OnKeepAlive(ChatServer& server, Client& client, const cmd::KeepAlive& request);

// Presence.cpp: who is online, the contact list.
void OnGetAllOnLine(ChatServer& server, Client& client, const cmd::GetAllOnLine& request);
asio::awaitable<void> OnGetCList(ChatServer& server, ClientPtr client, cmd::GetCList request);
asio::awaitable<void> OnAddCList(ChatServer& server, ClientPtr client, cmd::AddCList request);
asio::awaitable<void> OnDelCList(ChatServer& server, ClientPtr client, cmd::DelCList request);

// Ticker.cpp: the info lines.
asio::awaitable<void> OnGetBInfo(ChatServer& server, ClientPtr client, cmd::GetBInfo request);

// Messages.cpp: private messages and their delivery receipts.
bool OnPrivMsgNow(ChatServer& server, const ClientPtr& client, cmd::PrivMsg& request);
asio::awaitable<void> OnPrivMsg(ChatServer& server, ClientPtr client, cmd::PrivMsg request);
void OnRRPrivMsg(ChatServer& server, Client& client, const cmd::RRPrivMsg& request);

// Transfer.cpp: file offers and their answers.
void OnPrivFile(ChatServer& server, Client& client, const cmd::PrivFile& request);
void OnRPrivFile(ChatServer& server, Client& client, const cmd::RPrivFile& request);

// Details.cpp: user details and photo.
asio::awaitable<void> OnGetInfo(ChatServer& server, ClientPtr client, cmd::GetInfo request);
asio::awaitable<void> OnGetPhoto(ChatServer& server, ClientPtr client, cmd::GetPhoto request);
asio::awaitable<void> OnSetInfo(ChatServer& server, ClientPtr client, cmd::SetInfo request);
asio::awaitable<void> OnSetPhoto(ChatServer& server, ClientPtr client, cmd::SetPhoto request);

// Find.cpp: the user search.
asio::awaitable<void> OnFind(ChatServer& server, ClientPtr client, cmd::Find request);

// History.cpp: the server-kept message history.
asio::awaitable<void> OnGetHList(ChatServer& server, ClientPtr client, cmd::GetHList request);
asio::awaitable<void> OnGetHist(ChatServer& server, ClientPtr client, cmd::GetHist request);
asio::awaitable<void> OnDelHist(ChatServer& server, ClientPtr client, cmd::DelHist request);
asio::awaitable<void> OnFindHist(ChatServer& server, ClientPtr client, cmd::FindHist request);

// Rooms.cpp: the room directory, entering and leaving rooms, members, room lines,
// invitations and the administrators' line.
void OnGetGroups(ChatServer& server, Client& client, const cmd::GetGroups& request);
void OnGetRooms(ChatServer& server, Client& client, const cmd::GetRooms& request);
asio::awaitable<void> OnNewRoom(ChatServer& server, ClientPtr client, cmd::NewRoom request);
asio::awaitable<void> OnJoinRoom(ChatServer& server, ClientPtr client, cmd::JoinRoom request);
void OnExitRoom(ChatServer& server, Client& client, const cmd::ExitRoom& request);
void OnGetChatUsers(ChatServer& server, Client& client, const cmd::GetChatUsers& request);
void OnChatMsg(ChatServer& server, Client& client, const cmd::ChatMsg& request);
void OnInvite(ChatServer& server, Client& client, const cmd::Invite& request);
void OnSysMsg(ChatServer& server, Client& client, const cmd::SysMsg& request);
// The session ends or is replaced by a newer logon: it leaves every room it is in, and the
// others there are told.
void LeaveRooms(ChatServer& server, Client& client);
// The client was renamed: in every room it is in, the others see the old name leave and the
// new one arrive (an unseen member stays unseen).
void RenameInRooms(ChatServer& server, Client& client, const std::string& oldNickname);

// What the room handlers share.
// The same frame to every member of the room (but except).
void SendToRoom(ChatServer& server, const Room& room, const FramePtr& frame,
                const Client* except = nullptr);
// The client in the room, or null (then the command was dropped).
Room* MemberRoom(ChatServer& server, Client& client, std::string_view name);
// The client leaves the room: the floor it held goes on, the rest are told.
void LeaveRoom(ChatServer& server, Room& room, Client& client);
// Moderators and administrators moderate every room; they are protected from other
// moderators' kicks and restrictions.
inline bool Moderates(const Account& account) { return account.type >= 2; }
// The room's owner: he made it, or entered it with its admin code.
bool OwnsRoom(const Room& room, const Client& client);
// Moderates this room: type "2"/"3" or its owner.
inline bool ModeratesRoom(const Room& room, const Client& client) {
    return Moderates(client.account) || OwnsRoom(room, client);
}
// Neither no voice nor not all.
bool MayTalk(const Account& account);
// Neither no video nor not all.
bool MayShowVideo(const Account& account);
// The commands that tell a room what its floor did, in order.
void AppendFloor(std::string& text, const Room& room, const Floor::Events& events);

// Floor.cpp: hands, microphone and voice type.
void OnSetHand(ChatServer& server, Client& client, const cmd::SetHand& request);
void OnSetMic(ChatServer& server, Client& client, const cmd::SetMic& request);
void OnDelMic(ChatServer& server, Client& client, const cmd::DelMic& request);
void OnRemoveAllHand(ChatServer& server, Client& client, const cmd::RemoveAllHand& request);
asio::awaitable<void> OnSetVoiceType(ChatServer& server, ClientPtr client,
                                     cmd::SetVoiceType request);
void OnMicON(ChatServer& server, Client& client, const cmd::MicON& request);

// Video.cpp: who publishes video in a room (the pictures go through the video relay).
void OnVCapON(ChatServer& server, Client& client, const cmd::VCapON& request);
void OnVCapOFF(ChatServer& server, Client& client, const cmd::VCapOFF& request);
void OnVCapFrom(ChatServer& server, Client& client, const cmd::VCapFrom& request);
void OnGetVideoUsers(ChatServer& server, Client& client, const cmd::GetVideoUsers& request);
// The member stops publishing in the room (VCapOFF appended for the room) when it does.
void AppendVideoOff(std::string& text, const Room& room, RoomMember& member);
// After a restriction change: in each room where the client publishes but may no longer
// show video, the room hears VCapOFF.
void StopBarredVideo(ChatServer& server, Client& client);

// Moderation.cpp: kicks, restrictions, closing and clearing rooms.
void OnKikUser(ChatServer& server, Client& client, const cmd::KikUser& request);
asio::awaitable<void> OnSetRDot(ChatServer& server, ClientPtr client, cmd::SetRDot request);
asio::awaitable<void> OnDelRoom(ChatServer& server, ClientPtr client, cmd::DelRoom request);
void OnClearChat(ChatServer& server, Client& client, const cmd::ClearChat& request);

// Banners.cpp: banner rotation and its counts.
asio::awaitable<void> OnGetBanner(ChatServer& server, ClientPtr client, cmd::GetBanner request);
asio::awaitable<void> OnShowBanner(ChatServer& server, ClientPtr client, cmd::ShowBanner request);
asio::awaitable<void> OnClickBanner(ChatServer& server, ClientPtr client, cmd::ClickBanner request);

// Admin.cpp: the administrators' commands (CommandRules lets only type 3 through).
void OnGetOnLineCount(ChatServer& server, Client& client, const cmd::GetOnLineCount& request);
asio::awaitable<void> OnGetAInfo(ChatServer& server, ClientPtr client, cmd::GetAInfo request);
asio::awaitable<void> OnDelUser(ChatServer& server, ClientPtr client, cmd::DelUser request);
void OnCloseUser(ChatServer& server, Client& client, const cmd::CloseUser& request);
asio::awaitable<void> OnSetUserType(ChatServer& server, ClientPtr client, cmd::SetUserType request);
asio::awaitable<void> OnSetRest(ChatServer& server, ClientPtr client, cmd::SetRest request);
asio::awaitable<void> OnSetUColor(ChatServer& server, ClientPtr client, cmd::SetUColor request);
void OnMoveUser(ChatServer& server, Client& client, const cmd::MoveUser& request);
asio::awaitable<void> OnDelGroup(ChatServer& server, ClientPtr client, cmd::DelGroup request);
asio::awaitable<void> OnSetCodec(ChatServer& server, ClientPtr client, cmd::SetCodec request);
asio::awaitable<void> OnGetBlack(ChatServer& server, ClientPtr client, cmd::GetBlack request);
asio::awaitable<void> OnAddBlack(ChatServer& server, ClientPtr client, cmd::AddBlack request);
asio::awaitable<void> OnEditBlack(ChatServer& server, ClientPtr client, cmd::EditBlack request);
asio::awaitable<void> OnDelBlack(ChatServer& server, ClientPtr client, cmd::DelBlack request);
asio::awaitable<void> OnGetInfoList(ChatServer& server, ClientPtr client, cmd::GetInfoList request);
asio::awaitable<void> OnAddInfoList(ChatServer& server, ClientPtr client, cmd::AddInfoList request);
asio::awaitable<void> OnDelInfoList(ChatServer& server, ClientPtr client, cmd::DelInfoList request);
asio::awaitable<void> OnSetPass(ChatServer& server, ClientPtr client, cmd::SetPass request);
// An administrator hears why a request was refused (TechMsg); anybody else's is dropped.
void Refuse(ChatServer& server, Client& client, std::string text, std::string_view why);

}  // namespace tarnix::server
