// SPDX-License-Identifier: MIT
// The room windows as the room handlers see them: the four directory windows (groups,
// create room, join room, invitation) and the room windows, each room window named by its
// component name ("chat..."), the FormName of its ChatFormTable row. Calls for a window
// that is not open do nothing. Implemented on the windows side. UI thread only.
#pragma once

#include <QString>
#include <string>

#include "rooms/MemberRow.h"
#include "theme/Theme.h"

namespace tarnix {

class RoomsUi {
public:
    virtual ~RoomsUi() = default;

    // ---- directory windows (RGetGroups, RGetRooms, RNewRoom, Invite, RJoinRoom)
    virtual void AddGroupEntry(const std::string& group, const std::string& roomCount) = 0;
    virtual void AddRoomEntry(const std::string& room, const std::string& users,
                              const std::string& lock, const std::string& status) = 0;
    // The room was made: the groups window lists it, the create-room window enters it.
    virtual void RoomCreated(const std::string& room, const std::string& lock) = 0;
    // Creation refused: the groups window hides its create panel (the box is the caller's).
    virtual void RoomRefused() = 0;
    virtual void ShowInvitation(const std::string& fromUser, const std::string& group,
                                const std::string& room) = 0;
    // A room was entered: the create-room and join windows close.
    virtual void CloseCreateAndJoinWindows() = 0;

    // ---- room windows
    // Around the commands of one frame body: a burst of arrivals reaches each member tree
    // as one reset. Batches nest.
    virtual void BeginBatch() = 0;
    virtual void EndBatch() = 0;
    virtual bool RoomWindowExists(const QString& window) const = 0;
    // Creates, registers in ChatFormTable and shows the window of a room just entered.
    // Returns its component name.
    virtual QString OpenRoomWindow(const std::string& room, const std::string& ownerFlag,
                                   const std::string& group) = 0;
    // A member known already changes nothing.
    virtual void AddMember(const QString& window, const MemberRow& member) = 0;
    virtual void RemoveMember(const QString& window, const std::string& nickname) = 0;
    // Forgets every member (the room is entered again after a new logon).
    virtual void ClearMembers(const QString& window) = 0;
    // Closes the window; its leaving (ExitRoom, unregistering) is done when this returns.
    virtual void CloseRoomWindow(const QString& window) = 0;
    virtual void SetMemberColor(const QString& window, const std::string& nickname,
                                WinColor color) = 0;
    virtual void ShowStatusText(const QString& window, const QString& text) = 0;
    virtual void AddChatText(const QString& window, const std::string& html) = 0;
    // A drawing: the header line and the picture field as it came (escaped).
    virtual void AddChatPicture(const QString& window, const std::string& header,
                                const std::string& picture) = 0;
};

}  // namespace tarnix
