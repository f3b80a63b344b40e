// SPDX-License-Identifier: MIT
// The incoming dispatcher: one frame body from the server connection is unwrapped, split
// into commands, and each command runs the handler registered under its exact name.
// Each handler takes its typed command (protocol/commands): the dispatcher decodes it, and a
// command with fewer fields than its type needs is dropped. Handlers update TDM's tables
// and reach windows only through the session's feature interfaces; they keep no state. The session
// owns the dispatcher and fills it at start-up. UI thread only.
#pragma once

#include <QStringList>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "protocol/commands/Commands.h"
#include "protocol/pub.h"

namespace tarnix {

class Session;

class Dispatcher {
public:
    // Adds or replaces the handler of its command's name:
    //   void OnRLogin(Session&, const cmd::RLogin&);   d.Register<&OnRLogin>();
    template <auto Handler>
    void Register();

    // Handles one frame body: bodies of more than 3 bytes are unwrapped first. Commands are
    // handled strictly in order; unknown names are ignored.
    void DispatchFrameBody(Session& session, std::string_view body) const;
    // Handles a command text that is already unwrapped.
    void DispatchCommandText(Session& session, std::string_view text) const;

private:
    using CommandHandler = void (*)(Session& session, const Command& command);
    template <class F>
    struct HandlerTraits;
    template <class C>
    struct HandlerTraits<void (*)(Session&, const C&)> {
        using CommandType = C;
    };

    void Register(std::string_view name, CommandHandler handler);
    CommandHandler Find(std::string_view name) const;

    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    std::unordered_map<std::string, CommandHandler, NameHash, std::equal_to<>> table_;
};

template <auto Handler>
void Dispatcher::Register() {
    using C = typename HandlerTraits<decltype(Handler)>::CommandType;
    Register(C::Name, [](Session& session, const Command& command) {
        C typed;
        if (cmd::Decode(command, typed)) Handler(session, typed);
    });
}

// The families, one source file each; the session's feature list calls them.
void RegisterLogonHandlers(Dispatcher& d);      // RLogin, RNewUser, AlreadyLogin, CloseUser
void RegisterKeepAliveHandlers(Dispatcher& d);  // p, TechMsg
void RegisterPresenceHandlers(Dispatcher& d);   // OnLine, OffLine, CLOnLine, CLOffLine
void RegisterContactHandlers(Dispatcher& d);    // RDelCList, RSetInfo
void RegisterTickerHandlers(Dispatcher& d);     // RGetBInfo
void RegisterFindHandlers(Dispatcher& d);       // RFind
void RegisterMessageHandlers(Dispatcher& d);    // PrivMsg, RPrivMsg, RRPrivMsg, PrivFile, RPrivFile
// RGetGroups, RGetRooms, RNewRoom, RJoinRNO, Invite, MoveRoom, RJoinRoom, ChatOnLine,
// ChatOffLine, ChatMsg, SysMsg, SetUColor
void RegisterRoomHandlers(Dispatcher& d);
// SetHand, RemoveAllHand, SetMic, DelMic, SetVoiceType
void RegisterFloorHandlers(Dispatcher& d);
// SetRDot, CloseChat, CloseRoom, ClearChat
void RegisterModerationHandlers(Dispatcher& d);
// The open room windows in ChatFormTable order (component names), copied: closing one
// while walking them changes the table.
QStringList OpenRoomWindows(Session& s);

// Banner
void RegisterBannerHandlers(Dispatcher& d);
// RGetInfo, RGetPhoto
void RegisterDetailsHandlers(Dispatcher& d);
// HList, Hist, RFindHist
void RegisterHistoryHandlers(Dispatcher& d);

// RGetAInfo, RGetOnLineCount, RGetBlack, RAddBlack, REditBlack, RDelBlack, RGetInfoList,
// RAddInfoList, RDelInfoList
void RegisterAdminHandlers(Dispatcher& d);
// VCapON, VCapOFF
void RegisterVideoHandlers(Dispatcher& d);

// After a new logon the session is in no room: every open room window enters its room
// again with the password and flag it entered with, its members emptied, and asks for the
// members (one transmission for all windows).
void ReenterOpenRooms(Session& s);

}  // namespace tarnix
