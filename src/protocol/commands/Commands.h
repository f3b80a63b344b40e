// SPDX-License-Identifier: MIT
// One struct per command that the client and tarnixd exchange, fields in wire order.
// Client, server and the test bots all read and write commands through these; Codec.h
// holds Encode, Append and Decode.
//
// Every field is std::string, bytes as on the wire; numbers are read where they are used,
// with SafeStrToInt. Each member has {} so that a designated initializer may leave fields
// out without a warning. Binary fields (photos) stay escaped: the caller runs
// EscapeBinaryField before sending and UnescapeBinaryField after decoding.
//
// MinFields is the fewest fields a receiver needs: with fewer, today's receivers dropped
// the command, ignored it or took its refusal path. Fields past MinFields may be missing
// and then read as empty, as receivers always read them.
//
// A name that carries different fields in the two directions has two structs: the plain
// name is the shape the client sends, the suffix ToClient marks the one tarnixd sends
// (KeepAliveToClient, PrivMsgToClient, PrivFileToClient, RPrivFileToClient). The command
// `p` is KeepAlive. The room commands are in RoomCommands.h.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "protocol/commands/AdminCommands.h"
#include "protocol/commands/Codec.h"
#include "protocol/commands/RoomCommands.h"

namespace tarnix::cmd {

// ---- Client to server ----------------------------------------------------------------

struct Login {
    static constexpr std::string_view Name = "Login";
    static constexpr int MinFields = 2;  // the adapter address may be empty or missing
    std::string nickname{}, password{}, mac{};
    static constexpr auto Fields() {
        return std::array{&Login::nickname, &Login::password, &Login::mac};
    }
};

struct NewUser {
    static constexpr std::string_view Name = "NewUser";
    static constexpr int MinFields = 2;  // the rest of the details may be missing
    std::string nickname{}, password{};
    std::string country{};  // country code, empty when none is chosen
    std::string gender{};   // as shown: "Male", "Female" or empty
    std::string age{}, mac{}, email{};
    static constexpr auto Fields() {
        return std::array{&NewUser::nickname, &NewUser::password, &NewUser::country,
                          &NewUser::gender,   &NewUser::age,      &NewUser::mac,
                          &NewUser::email};
    }
};

// `p`: the answer to the server's keep-alive.
struct KeepAlive {
    static constexpr std::string_view Name = "p";
    static constexpr int MinFields = 0;  // any `p` counts as a sign of life
    std::string nickname{};
    static constexpr auto Fields() { return std::array{&KeepAlive::nickname}; }
};

struct GetAllOnLine {
    static constexpr std::string_view Name = "GetAllOnLine";
    static constexpr int MinFields = 1;
    std::string nickname{};  // own
    static constexpr auto Fields() { return std::array{&GetAllOnLine::nickname}; }
};

struct GetCList {
    static constexpr std::string_view Name = "GetCList";
    static constexpr int MinFields = 1;
    std::string nickname{};  // own
    static constexpr auto Fields() { return std::array{&GetCList::nickname}; }
};

struct GetBInfo {
    static constexpr std::string_view Name = "GetBInfo";
    static constexpr int MinFields = 1;
    std::string nickname{};  // own
    static constexpr auto Fields() { return std::array{&GetBInfo::nickname}; }
};

struct AddCList {
    static constexpr std::string_view Name = "AddCList";
    static constexpr int MinFields = 2;
    std::string ownName{}, nickname{};
    static constexpr auto Fields() { return std::array{&AddCList::ownName, &AddCList::nickname}; }
};

struct DelCList {
    static constexpr std::string_view Name = "DelCList";
    static constexpr int MinFields = 2;
    std::string ownName{}, nickname{};
    static constexpr auto Fields() { return std::array{&DelCList::ownName, &DelCList::nickname}; }
};

struct GetInfo {
    static constexpr std::string_view Name = "GetInfo";
    static constexpr int MinFields = 1;
    std::string nickname{};
    static constexpr auto Fields() { return std::array{&GetInfo::nickname}; }
};

struct GetPhoto {
    static constexpr std::string_view Name = "GetPhoto";
    static constexpr int MinFields = 1;
    std::string nickname{};
    static constexpr auto Fields() { return std::array{&GetPhoto::nickname}; }
};

// The details window saves a user's details; shownUser is whose they are.
struct SetInfo {
    static constexpr std::string_view Name = "SetInfo";
    static constexpr int MinFields = 1;  // missing details are saved as empty
    std::string shownUser{};
    std::string nickname{};  // new nickname (administrators may rename)
    std::string country{};   // country code
    std::string gender{};    // "Male", "Female" or empty
    std::string age{}, password{};
    static constexpr auto Fields() {
        return std::array{&SetInfo::shownUser, &SetInfo::nickname, &SetInfo::country,
                          &SetInfo::gender,    &SetInfo::age,      &SetInfo::password};
    }
};

struct SetPhoto {
    static constexpr std::string_view Name = "SetPhoto";
    static constexpr int MinFields = 1;  // no photo clears it
    std::string shownUser{};
    std::string photo{};  // binary: JPEG bytes through EscapeBinaryField; empty clears
    static constexpr auto Fields() { return std::array{&SetPhoto::shownUser, &SetPhoto::photo}; }
};

struct Find {
    static constexpr std::string_view Name = "Find";
    static constexpr int MinFields = 1;
    std::string filter{};  // the search expression (FindGrammar.h)
    std::string room{};    // the room of the previous search's last hit
    static constexpr auto Fields() { return std::array{&Find::filter, &Find::room}; }
};

struct PrivMsg {
    static constexpr std::string_view Name = "PrivMsg";
    static constexpr int MinFields = 2;  // tarnixd relays a message without text or window
    std::string peer{}, sender{};
    std::string html{};    // after StripMarkBytes
    std::string window{};  // the sending window's component name, after StripMarkBytes
    std::string peerId{};
    static constexpr auto Fields() {
        return std::array{&PrivMsg::peer, &PrivMsg::sender, &PrivMsg::html, &PrivMsg::window,
                          &PrivMsg::peerId};
    }
};

struct PrivFile {
    static constexpr std::string_view Name = "PrivFile";
    static constexpr int MinFields = 2;
    std::string peer{}, sender{};
    std::string fileName{};  // without its folder
    std::string size{};      // SizeText of the file
    static constexpr auto Fields() {
        return std::array{&PrivFile::peer, &PrivFile::sender, &PrivFile::fileName, &PrivFile::size};
    }
};

// The receiver's answer to a file offer, naming the offered file so that one user may
// have several offers open to the same peer. A refusal ("NO") leaves address and port empty.
struct RPrivFile {
    static constexpr std::string_view Name = "RPrivFile";
    static constexpr int MinFields = 2;
    std::string result{};           // "OK" or "NO"
    std::string peer{};             // the offering user
    std::string address{}, port{};  // where the receiver listens
    std::string fileName{};         // the file name of the answered offer
    static constexpr auto Fields() {
        return std::array{&RPrivFile::result, &RPrivFile::peer, &RPrivFile::address,
                          &RPrivFile::port, &RPrivFile::fileName};
    }
};

// Receipt of a private message, both ways: the receiving client names the sender,
// tarnixd passes it on naming the receiver. window is the sending window's name.
struct RRPrivMsg {
    static constexpr std::string_view Name = "RRPrivMsg";
    static constexpr int MinFields = 1;
    std::string peer{}, window{};
    static constexpr auto Fields() { return std::array{&RRPrivMsg::peer, &RRPrivMsg::window}; }
};

struct GetHList {
    static constexpr std::string_view Name = "GetHList";
    static constexpr int MinFields = 2;  // tarnixd checks the own nickname in field 2
    std::string userId{}, nickname{};    // own
    static constexpr auto Fields() { return std::array{&GetHList::userId, &GetHList::nickname}; }
};

struct GetHist {
    static constexpr std::string_view Name = "GetHist";
    static constexpr int MinFields = 1;  // the peer is found by ID, else by nickname
    std::string userId{}, nickname{};    // the peer's
    static constexpr auto Fields() { return std::array{&GetHist::userId, &GetHist::nickname}; }
};

struct DelHist {
    static constexpr std::string_view Name = "DelHist";
    static constexpr int MinFields = 1;
    std::string userId{}, nickname{};  // the peer's
    static constexpr auto Fields() { return std::array{&DelHist::userId, &DelHist::nickname}; }
};

// ---- Server to client ----------------------------------------------------------------

// The logon reply. A refusal ("NO") carries the result alone.
struct RLogin {
    static constexpr std::string_view Name = "RLogin";
    static constexpr int MinFields = 1;
    std::string result{};  // "OK" or "NO"
    std::string nickname{}, password{}, country{};
    std::string type{};          // "0" to "3"
    std::string age{};           // kept with a saved account
    std::string restrictions{};  // four "1"/"0": no text, no video, no voice, not all
    std::string color{};         // own name colour, decimal
    std::string voicePort{}, videoPort{};
    std::string paintAllowed{}, echoAllowed{};  // "1" or "0"
    std::string userId{}, voiceHost{}, videoHost{};
    static constexpr auto Fields() {
        return std::array{&RLogin::result,       &RLogin::nickname,     &RLogin::password,
                          &RLogin::country,      &RLogin::type,         &RLogin::age,
                          &RLogin::restrictions, &RLogin::color,        &RLogin::voicePort,
                          &RLogin::videoPort,    &RLogin::paintAllowed, &RLogin::echoAllowed,
                          &RLogin::userId,       &RLogin::voiceHost,    &RLogin::videoHost};
    }
    int FieldsToSend() const { return result == "NO" ? 1 : 15; }
};

// The registration reply; on "OK" the client logs on with nickname and password.
struct RNewUser {
    static constexpr std::string_view Name = "RNewUser";
    static constexpr int MinFields = 1;
    std::string result{}, nickname{}, password{};
    static constexpr auto Fields() {
        return std::array{&RNewUser::result, &RNewUser::nickname, &RNewUser::password};
    }
};

struct AlreadyLogin {
    static constexpr std::string_view Name = "AlreadyLogin";
    static constexpr int MinFields = 0;
    static constexpr std::array<std::string AlreadyLogin::*, 0> Fields() { return {}; }
};

struct CloseUserToClient {
    static constexpr std::string_view Name = "CloseUser";
    static constexpr int MinFields = 0;  // the session ends either way
    std::string text{};
    static constexpr auto Fields() { return std::array{&CloseUserToClient::text}; }
};

// `p` as tarnixd sends it: the keep-alive, without fields.
struct KeepAliveToClient {
    static constexpr std::string_view Name = "p";
    static constexpr int MinFields = 0;
    static constexpr std::array<std::string KeepAliveToClient::*, 0> Fields() { return {}; }
};

struct TechMsg {
    static constexpr std::string_view Name = "TechMsg";
    static constexpr int MinFields = 0;  // an empty box is still shown
    std::string text{};
    static constexpr auto Fields() { return std::array{&TechMsg::text}; }
};

// A user came online. Fields 5 to 8 are not read by the client.
struct OnLine {
    static constexpr std::string_view Name = "OnLine";
    static constexpr int MinFields = 1;
    std::string nickname{}, country{}, sex{}, age{};
    std::string type{}, restrictions{};
    std::string reserved7{}, reserved8{};  // sent empty
    std::string color{};                   // name colour, decimal
    std::string userId{};
    static constexpr auto Fields() {
        return std::array{&OnLine::nickname,  &OnLine::country,   &OnLine::sex,
                          &OnLine::age,       &OnLine::type,      &OnLine::restrictions,
                          &OnLine::reserved7, &OnLine::reserved8, &OnLine::color,
                          &OnLine::userId};
    }
};

// A user of the own contact list is online; the fields of OnLine.
struct CLOnLine : OnLine {
    static constexpr std::string_view Name = "CLOnLine";
};

struct OffLine {
    static constexpr std::string_view Name = "OffLine";
    static constexpr int MinFields = 1;
    std::string nickname{};
    static constexpr auto Fields() { return std::array{&OffLine::nickname}; }
};

struct CLOffLine {
    static constexpr std::string_view Name = "CLOffLine";
    static constexpr int MinFields = 1;
    std::string nickname{}, userId{};
    static constexpr auto Fields() { return std::array{&CLOffLine::nickname, &CLOffLine::userId}; }
};

struct RDelCList {
    static constexpr std::string_view Name = "RDelCList";
    static constexpr int MinFields = 1;
    std::string nickname{};
    static constexpr auto Fields() { return std::array{&RDelCList::nickname}; }
};

// One ticker line.
struct RGetBInfo {
    static constexpr std::string_view Name = "RGetBInfo";
    static constexpr int MinFields = 0;  // an empty line is still a line
    std::string text{};
    static constexpr auto Fields() { return std::array{&RGetBInfo::text}; }
};

// A private message as tarnixd delivers it (live or kept while the receiver was away).
struct PrivMsgToClient {
    static constexpr std::string_view Name = "PrivMsg";
    static constexpr int MinFields = 1;
    std::string sender{}, html{};
    std::string window{};  // the sender's window name, for the receipt
    std::string senderId{};
    static constexpr auto Fields() {
        return std::array{&PrivMsgToClient::sender, &PrivMsgToClient::html,
                          &PrivMsgToClient::window, &PrivMsgToClient::senderId};
    }
};

// tarnixd took a message: result "OK" (delivered) or "STORED" (kept for later).
struct RPrivMsg {
    static constexpr std::string_view Name = "RPrivMsg";
    static constexpr int MinFields = 3;  // the window is how the client finds the sender
    std::string peer{}, result{}, window{};
    static constexpr auto Fields() {
        return std::array{&RPrivMsg::peer, &RPrivMsg::result, &RPrivMsg::window};
    }
};

// A file offer as tarnixd delivers it.
struct PrivFileToClient {
    static constexpr std::string_view Name = "PrivFile";
    static constexpr int MinFields = 1;
    std::string sender{}, fileName{}, size{}, senderId{};
    static constexpr auto Fields() {
        return std::array{&PrivFileToClient::sender, &PrivFileToClient::fileName,
                          &PrivFileToClient::size, &PrivFileToClient::senderId};
    }
};

// The answer to an own file offer as tarnixd delivers it; a refusal has empty address
// and port but keeps every field. fileName is empty from a server that does not pass it on.
struct RPrivFileToClient {
    static constexpr std::string_view Name = "RPrivFile";
    static constexpr int MinFields = 1;
    std::string peer{};    // the receiver
    std::string result{};  // "NO" or anything else for accepted
    std::string address{}, port{};
    std::string fileName{};  // the file name of the answered offer
    static constexpr auto Fields() {
        return std::array{&RPrivFileToClient::peer, &RPrivFileToClient::result,
                          &RPrivFileToClient::address, &RPrivFileToClient::port,
                          &RPrivFileToClient::fileName};
    }
};

// One search hit ("OK"), or "NO" alone when nobody matches.
struct RFind {
    static constexpr std::string_view Name = "RFind";
    static constexpr int MinFields = 1;
    std::string result{}, nickname{}, country{}, sex{}, age{};
    std::string status{};  // "Online" or "Offline"
    std::string room{};
    static constexpr auto Fields() {
        return std::array{&RFind::result, &RFind::nickname, &RFind::country, &RFind::sex,
                          &RFind::age,    &RFind::status,   &RFind::room};
    }
    int FieldsToSend() const { return result == "NO" ? 1 : 7; }
};

struct RGetInfo {
    static constexpr std::string_view Name = "RGetInfo";
    static constexpr int MinFields = 4;
    std::string nickname{}, country{};
    std::string sex{};  // "M" or other
    std::string age{};
    static constexpr auto Fields() {
        return std::array{&RGetInfo::nickname, &RGetInfo::country, &RGetInfo::sex, &RGetInfo::age};
    }
};

struct RGetPhoto {
    static constexpr std::string_view Name = "RGetPhoto";
    static constexpr int MinFields = 2;
    std::string nickname{};
    std::string photo{};  // binary: JPEG bytes through EscapeBinaryField; empty when none
    static constexpr auto Fields() { return std::array{&RGetPhoto::nickname, &RGetPhoto::photo}; }
};

// Details were saved; previousNickname finds the saved account to update.
struct RSetInfo {
    static constexpr std::string_view Name = "RSetInfo";
    static constexpr int MinFields = 6;
    std::string nickname{}, country{}, sex{}, age{}, password{}, previousNickname{};
    static constexpr auto Fields() {
        return std::array{&RSetInfo::nickname, &RSetInfo::country,  &RSetInfo::sex,
                          &RSetInfo::age,      &RSetInfo::password, &RSetInfo::previousNickname};
    }
};

// One entry of the history list.
struct HList {
    static constexpr std::string_view Name = "HList";
    static constexpr int MinFields = 2;
    std::string userId{}, nickname{};
    static constexpr auto Fields() { return std::array{&HList::userId, &HList::nickname}; }
};

struct Hist {
    static constexpr std::string_view Name = "Hist";
    static constexpr int MinFields = 3;
    std::string userId{}, nickname{}, html{};
    static constexpr auto Fields() {
        return std::array{&Hist::userId, &Hist::nickname, &Hist::html};
    }
};

// Searches the own history for lines holding every one of the words (at most 100 bytes;
// each word is taken literally).
struct FindHist {
    static constexpr std::string_view Name = "FindHist";
    static constexpr int MinFields = 2;
    std::string nickname{};  // own
    std::string words{};
    static constexpr auto Fields() { return std::array{&FindHist::nickname, &FindHist::words}; }
};

// One search hit, newest first, all hits in one transmission; "NO" alone in userId when
// nothing matches.
struct RFindHist {
    static constexpr std::string_view Name = "RFindHist";
    static constexpr int MinFields = 1;
    std::string userId{};    // the partner's, or "NO"
    std::string nickname{};  // the partner's
    std::string line{};      // the line as Hist writes it
    static constexpr auto Fields() {
        return std::array{&RFindHist::userId, &RFindHist::nickname, &RFindHist::line};
    }
    int FieldsToSend() const { return userId == "NO" ? 1 : 3; }
};

// Every command above, in RoomCommands.h and in AdminCommands.h, for tests and fuzzing that go over
// all of them.
// One append at the end per new command keeps merges small.
// clang-format off
using AllCommands = TypeList<
    Login, NewUser, KeepAlive, GetAllOnLine, GetCList, GetBInfo, AddCList, DelCList, GetInfo,
    GetPhoto, SetInfo, SetPhoto, Find, PrivMsg, PrivFile, RPrivFile, RRPrivMsg, GetHList, GetHist,
    DelHist, RLogin, RNewUser, AlreadyLogin, CloseUserToClient, KeepAliveToClient, TechMsg, OnLine,
    CLOnLine, OffLine, CLOffLine, RDelCList, RGetBInfo, PrivMsgToClient, RPrivMsg, PrivFileToClient,
    RPrivFileToClient, RFind, RGetInfo, RGetPhoto, RSetInfo, HList, Hist, GetGroups, GetRooms,
    NewRoom, JoinRoom, ExitRoom, GetChatUsers, SetHand, DelMic, ChatMsg, Invite, SysMsg, SetUColor,
    SetVoiceType, RGetGroups, RGetRooms, RNewRoom, RJoinRNO, RJoinRoom, ChatOnLine, ChatOffLine,
    MoveRoom, SetHandToClient, DelMicToClient, SetMic, MicON, RemoveAllHand, KikUser, DelRoom,
    ClearChat, GetBanner, ShowBanner, ClickBanner, SetRDot, SetMicToClient, RemoveAllHandToClient,
    ClearChatToClient, CloseRoom, CloseChat, Banner, GetOnLineCount, GetAInfo, DelUser, CloseUser,
    SetUserType, SetRest, MoveUser, DelGroup, SetCodec, GetBlack, AddBlack, EditBlack, DelBlack,
    GetInfoList, AddInfoList, DelInfoList, SetPass, RGetAInfo, RGetOnLineCount, RGetBlack,
    RAddBlack, REditBlack, RDelBlack, RGetInfoList, RAddInfoList, RDelInfoList,
    VCapON, VCapOFF, VCapFrom, GetVideoUsers,
    FindHist, RFindHist>;
// clang-format on

}  // namespace tarnix::cmd
