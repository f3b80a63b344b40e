// SPDX-License-Identifier: MIT
// The room commands: the directory of groups and rooms, entering and leaving a room, its
// member list and its text chat. Included by Commands.h, whose conventions hold here: every
// field is std::string as on the wire, MinFields is the fewest fields a receiver needs, and
// a name whose fields differ by direction has a second struct with the suffix ToClient.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "protocol/commands/Codec.h"

namespace tarnix::cmd {

// ---- Client to server ----------------------------------------------------------------

struct GetGroups {
    static constexpr std::string_view Name = "GetGroups";
    static constexpr int MinFields = 1;
    std::string nickname{};  // own
    static constexpr auto Fields() { return std::array{&GetGroups::nickname}; }
};

struct GetRooms {
    static constexpr std::string_view Name = "GetRooms";
    static constexpr int MinFields = 1;
    std::string group{};
    static constexpr auto Fields() { return std::array{&GetRooms::group}; }
};

struct NewRoom {
    static constexpr std::string_view Name = "NewRoom";
    static constexpr int MinFields = 4;  // tarnixd checks the own nickname in field 4
    std::string group{}, room{};
    std::string password{};   // empty: the room is not locked
    std::string nickname{};   // own
    std::string permanent{};  // "1" or "0" (NewRoomPermanentFlag)
    std::string adminCode{};  // empty: none
    static constexpr auto Fields() {
        return std::array{&NewRoom::group,    &NewRoom::room,      &NewRoom::password,
                          &NewRoom::nickname, &NewRoom::permanent, &NewRoom::adminCode};
    }
};

// Entering a room. Each place that enters sends its own number of fields: 3 after creating
// a room, 4 from an invitation, 5 from the groups window and when moved by an
// administrator, 6 from the join window; fieldCount says how many go out.
struct JoinRoom {
    static constexpr std::string_view Name = "JoinRoom";
    static constexpr int MinFields = 3;
    std::string nickname{};  // own
    std::string group{}, room{};
    std::string password{};   // empty for an unlocked room
    std::string invisible{};  // "1" or "0"
    std::string adminCode{};
    int fieldCount = 6;
    static constexpr auto Fields() {
        return std::array{&JoinRoom::nickname, &JoinRoom::group,     &JoinRoom::room,
                          &JoinRoom::password, &JoinRoom::invisible, &JoinRoom::adminCode};
    }
    int FieldsToSend() const { return fieldCount; }
};

struct ExitRoom {
    static constexpr std::string_view Name = "ExitRoom";
    static constexpr int MinFields = 3;
    std::string nickname{};  // own
    std::string group{}, room{};
    static constexpr auto Fields() {
        return std::array{&ExitRoom::nickname, &ExitRoom::group, &ExitRoom::room};
    }
};

struct GetChatUsers {
    static constexpr std::string_view Name = "GetChatUsers";
    static constexpr int MinFields = 1;
    std::string room{};
    static constexpr auto Fields() { return std::array{&GetChatUsers::room}; }
};

// Raises or lowers the own hand; closing a room window lowers a raised one.
struct SetHand {
    static constexpr std::string_view Name = "SetHand";
    static constexpr int MinFields = 2;
    std::string nickname{};  // own
    std::string room{}, group{};
    static constexpr auto Fields() {
        return std::array{&SetHand::nickname, &SetHand::room, &SetHand::group};
    }
};

// Gives the microphone back; closing a room window does so when the own row holds it.
struct DelMic {
    static constexpr std::string_view Name = "DelMic";
    static constexpr int MinFields = 2;
    std::string nickname{};
    std::string room{}, group{};
    static constexpr auto Fields() {
        return std::array{&DelMic::nickname, &DelMic::room, &DelMic::group};
    }
};

// Asks for the microphone, for the sender or (a moderator's "Give mic") for another member.
struct SetMic {
    static constexpr std::string_view Name = "SetMic";
    static constexpr int MinFields = 2;
    std::string nickname{};
    std::string room{}, group{};
    static constexpr auto Fields() {
        return std::array{&SetMic::nickname, &SetMic::room, &SetMic::group};
    }
};

// The holder starts talking; sent with SetMic in one transmission.
struct MicON {
    static constexpr std::string_view Name = "MicON";
    static constexpr int MinFields = 2;
    std::string nickname{};  // own
    std::string room{}, group{};
    static constexpr auto Fields() {
        return std::array{&MicON::nickname, &MicON::room, &MicON::group};
    }
};

// A moderator lowers every hand in the room.
struct RemoveAllHand {
    static constexpr std::string_view Name = "RemoveAllHand";
    static constexpr int MinFields = 1;
    std::string room{};
    static constexpr auto Fields() { return std::array{&RemoveAllHand::room}; }
};

// A moderator or owner removes a member from the rooms (no room is named).
struct KikUser {
    static constexpr std::string_view Name = "KikUser";
    static constexpr int MinFields = 1;
    std::string nickname{};
    static constexpr auto Fields() { return std::array{&KikUser::nickname}; }
};

struct DelRoom {
    static constexpr std::string_view Name = "DelRoom";
    static constexpr int MinFields = 2;
    std::string group{}, room{};
    static constexpr auto Fields() { return std::array{&DelRoom::group, &DelRoom::room}; }
};

struct ClearChat {
    static constexpr std::string_view Name = "ClearChat";
    static constexpr int MinFields = 2;
    std::string group{}, room{};
    static constexpr auto Fields() { return std::array{&ClearChat::group, &ClearChat::room}; }
};

// The next banner for a room window; key "0" for the first.
struct GetBanner {
    static constexpr std::string_view Name = "GetBanner";
    static constexpr int MinFields = 3;
    std::string key{}, window{}, room{};
    static constexpr auto Fields() {
        return std::array{&GetBanner::key, &GetBanner::window, &GetBanner::room};
    }
};

// A banner's picture was shown.
struct ShowBanner {
    static constexpr std::string_view Name = "ShowBanner";
    static constexpr int MinFields = 1;
    std::string bannerId{};
    static constexpr auto Fields() { return std::array{&ShowBanner::bannerId}; }
};

// The first click on the banner on display.
struct ClickBanner {
    static constexpr std::string_view Name = "ClickBanner";
    static constexpr int MinFields = 1;
    std::string bannerId{};
    static constexpr auto Fields() { return std::array{&ClickBanner::bannerId}; }
};

// ---- Both ways -----------------------------------------------------------------------

// A room line. The client sends room, own nickname and the HTML; tarnixd relays the same
// fields to every member. A drawing carries its GIF bytes (escaped) as field 4, which text
// lines leave out.
struct ChatMsg {
    static constexpr std::string_view Name = "ChatMsg";
    static constexpr int MinFields = 3;
    std::string room{}, sender{};
    std::string html{};     // after StripMarkBytes; starts with RoomTextHeader of the sender
    std::string picture{};  // binary: GIF bytes through EscapeBinaryField; empty for text
    static constexpr auto Fields() {
        return std::array{&ChatMsg::room, &ChatMsg::sender, &ChatMsg::html, &ChatMsg::picture};
    }
    int FieldsToSend() const { return picture.empty() ? 3 : 4; }
};

// An invitation: the inviter sends it, tarnixd passes it to the invitee unchanged.
struct Invite {
    static constexpr std::string_view Name = "Invite";
    static constexpr int MinFields = 4;
    std::string invitee{}, inviter{}, group{}, room{};
    static constexpr auto Fields() {
        return std::array{&Invite::invitee, &Invite::inviter, &Invite::group, &Invite::room};
    }
};

// A line from the administrators: an administrator sends it, every session gets it.
struct SysMsg {
    static constexpr std::string_view Name = "SysMsg";
    static constexpr int MinFields = 1;
    std::string text{};
    static constexpr auto Fields() { return std::array{&SysMsg::text}; }
};

// A user's name colour: an administrator sets it, tarnixd tells everyone.
struct SetUColor {
    static constexpr std::string_view Name = "SetUColor";
    static constexpr int MinFields = 2;
    std::string nickname{};
    std::string color{};  // Windows colour value 0x00BBGGRR in decimal
    static constexpr auto Fields() { return std::array{&SetUColor::nickname, &SetUColor::color}; }
};

// The voice type of a room: a moderator sets it; tarnixd tells the members and the joiner.
struct SetVoiceType {
    static constexpr std::string_view Name = "SetVoiceType";
    static constexpr int MinFields = 2;
    std::string voiceType{};  // "1" free, "2" admin controlled, "3" auto
    std::string room{};
    static constexpr auto Fields() {
        return std::array{&SetVoiceType::voiceType, &SetVoiceType::room};
    }
};

// A member's restriction string: a moderator sends it, tarnixd stores it and tells the
// member and the rooms he is in.
struct SetRDot {
    static constexpr std::string_view Name = "SetRDot";
    static constexpr int MinFields = 2;
    std::string nickname{};
    std::string rights{};  // four "1"/"0": no text, no video, no voice, not all
    static constexpr auto Fields() { return std::array{&SetRDot::nickname, &SetRDot::rights}; }
};

// Video: a member starts or stops publishing. The client sends its own; tarnixd tells the
// room (same fields both ways).
struct VCapON {
    static constexpr std::string_view Name = "VCapON";
    static constexpr int MinFields = 2;
    std::string nickname{}, room{};
    static constexpr auto Fields() { return std::array{&VCapON::nickname, &VCapON::room}; }
};

struct VCapOFF {
    static constexpr std::string_view Name = "VCapOFF";
    static constexpr int MinFields = 2;
    std::string nickname{}, room{};
    static constexpr auto Fields() { return std::array{&VCapOFF::nickname, &VCapOFF::room}; }
};

// A slot or a video window starts watching a publisher.
struct VCapFrom {
    static constexpr std::string_view Name = "VCapFrom";
    static constexpr int MinFields = 3;
    std::string nickname{};  // own
    std::string publisher{};
    std::string watcher{};  // slot "1" to "3", or the video window's name
    static constexpr auto Fields() {
        return std::array{&VCapFrom::nickname, &VCapFrom::publisher, &VCapFrom::watcher};
    }
};

// Asked once the video connection is up; tarnixd answers with a VCapON per publisher.
struct GetVideoUsers {
    static constexpr std::string_view Name = "GetVideoUsers";
    static constexpr int MinFields = 2;
    std::string room{};
    std::string nickname{};  // own
    static constexpr auto Fields() {
        return std::array{&GetVideoUsers::room, &GetVideoUsers::nickname};
    }
};

// ---- Server to client ----------------------------------------------------------------

struct RGetGroups {
    static constexpr std::string_view Name = "RGetGroups";
    static constexpr int MinFields = 1;
    std::string group{};
    std::string roomCount{};
    static constexpr auto Fields() {
        return std::array{&RGetGroups::group, &RGetGroups::roomCount};
    }
};

// One room of a group, or "NO" alone when the group has none.
struct RGetRooms {
    static constexpr std::string_view Name = "RGetRooms";
    static constexpr int MinFields = 1;
    std::string room{};
    std::string users{};   // visible members, decimal
    std::string lock{};    // "1" when a password is needed
    std::string status{};  // "1" for a permanent room; the client only keeps it
    static constexpr auto Fields() {
        return std::array{&RGetRooms::room, &RGetRooms::users, &RGetRooms::lock,
                          &RGetRooms::status};
    }
    int FieldsToSend() const { return room == "NO" ? 1 : 4; }
};

// "OK" room lock: the room was made. "NO" code room: refused, code "1" for a bad or taken
// name or an unknown group, "2" when the user already owns the room named in field 3.
struct RNewRoom {
    static constexpr std::string_view Name = "RNewRoom";
    static constexpr int MinFields = 2;
    std::string result{};      // "OK" or "NO"
    std::string roomOrCode{};  // "OK": the room; "NO": the reason code
    std::string lockOrRoom{};  // "OK": the lock flag; "NO": the room
    static constexpr auto Fields() {
        return std::array{&RNewRoom::result, &RNewRoom::roomOrCode, &RNewRoom::lockOrRoom};
    }
};

// The password was wrong.
struct RJoinRNO {
    static constexpr std::string_view Name = "RJoinRNO";
    static constexpr int MinFields = 0;
    static constexpr std::array<std::string RJoinRNO::*, 0> Fields() { return {}; }
};

// The joiner is in the room. Fields 6, 7 and 9 are sent empty.
struct RJoinRoom {
    static constexpr std::string_view Name = "RJoinRoom";
    static constexpr int MinFields = 3;
    std::string room{};
    std::string owner{};  // "1" when the joiner owns the room
    std::string group{};
    std::string type{};          // own user type
    std::string restrictions{};  // own restriction string
    std::string reserved6{}, reserved7{};
    std::string color{};  // own name colour, decimal
    std::string reserved9{};
    std::string userId{};  // own
    static constexpr auto Fields() {
        return std::array{&RJoinRoom::room,      &RJoinRoom::owner,        &RJoinRoom::group,
                          &RJoinRoom::type,      &RJoinRoom::restrictions, &RJoinRoom::reserved6,
                          &RJoinRoom::reserved7, &RJoinRoom::color,        &RJoinRoom::reserved9,
                          &RJoinRoom::userId};
    }
};

// A member of a room, to the others when he joins and to a window asking GetChatUsers.
struct ChatOnLine {
    static constexpr std::string_view Name = "ChatOnLine";
    static constexpr int MinFields = 2;
    std::string nickname{}, room{};
    std::string owner{};         // "1" when the member owns the room
    std::string type{};          // user type "0" to "3"
    std::string restrictions{};  // four "1"/"0": no text, no video, no voice, not all
    std::string hand{}, mic{};   // "1" when raised / held
    std::string color{};         // name colour, decimal
    std::string invisible{};     // "1": known to the room, not listed
    std::string video{};         // "1" while publishing video
    std::string userId{};
    static constexpr auto Fields() {
        return std::array{&ChatOnLine::nickname, &ChatOnLine::room,         &ChatOnLine::owner,
                          &ChatOnLine::type,     &ChatOnLine::restrictions, &ChatOnLine::hand,
                          &ChatOnLine::mic,      &ChatOnLine::color,        &ChatOnLine::invisible,
                          &ChatOnLine::video,    &ChatOnLine::userId};
    }
};

struct ChatOffLine {
    static constexpr std::string_view Name = "ChatOffLine";
    static constexpr int MinFields = 2;
    std::string nickname{}, room{};
    static constexpr auto Fields() {
        return std::array{&ChatOffLine::nickname, &ChatOffLine::room};
    }
};

// An administrator moves the user: the client answers with JoinRoom for this room.
struct MoveRoom {
    static constexpr std::string_view Name = "MoveRoom";
    static constexpr int MinFields = 2;
    std::string group{}, room{};
    static constexpr auto Fields() { return std::array{&MoveRoom::group, &MoveRoom::room}; }
};

struct SetHandToClient {
    static constexpr std::string_view Name = "SetHand";
    static constexpr int MinFields = 1;
    std::string nickname{};
    static constexpr auto Fields() { return std::array{&SetHandToClient::nickname}; }
};

struct DelMicToClient {
    static constexpr std::string_view Name = "DelMic";
    static constexpr int MinFields = 1;
    std::string nickname{};
    static constexpr auto Fields() { return std::array{&DelMicToClient::nickname}; }
};

struct SetMicToClient {
    static constexpr std::string_view Name = "SetMic";
    static constexpr int MinFields = 1;
    std::string nickname{};
    static constexpr auto Fields() { return std::array{&SetMicToClient::nickname}; }
};

// Every hand is down; the client applies it to all its room windows.
struct RemoveAllHandToClient {
    static constexpr std::string_view Name = "RemoveAllHand";
    static constexpr int MinFields = 0;
    static constexpr std::array<std::string RemoveAllHandToClient::*, 0> Fields() { return {}; }
};

struct ClearChatToClient {
    static constexpr std::string_view Name = "ClearChat";
    static constexpr int MinFields = 1;
    std::string room{};
    static constexpr auto Fields() { return std::array{&ClearChatToClient::room}; }
};

// The room is gone; its members close their windows.
struct CloseRoom {
    static constexpr std::string_view Name = "CloseRoom";
    static constexpr int MinFields = 2;
    std::string room{}, closedBy{};
    static constexpr auto Fields() { return std::array{&CloseRoom::room, &CloseRoom::closedBy}; }
};

// The user was kicked from a room, or from every room ("ALL").
struct CloseChat {
    static constexpr std::string_view Name = "CloseChat";
    static constexpr int MinFields = 2;
    std::string room{};  // a room or "ALL"
    std::string by{};
    std::string roomText{};  // what the message names as the room
    static constexpr auto Fields() {
        return std::array{&CloseChat::room, &CloseChat::by, &CloseChat::roomText};
    }
};

// A banner for a room window.
struct Banner {
    static constexpr std::string_view Name = "Banner";
    static constexpr int MinFields = 6;
    std::string key{};         // to send in the next GetBanner
    std::string pictureUrl{};  // absolute http(s) address of a .gif or .jpg
    std::string clickUrl{};    // http(s) or empty
    std::string seconds{};     // until the next GetBanner; "0": no rotation
    std::string window{};      // echoed from GetBanner
    std::string bannerId{};
    static constexpr auto Fields() {
        return std::array{&Banner::key,     &Banner::pictureUrl, &Banner::clickUrl,
                          &Banner::seconds, &Banner::window,     &Banner::bannerId};
    }
};

}  // namespace tarnix::cmd
