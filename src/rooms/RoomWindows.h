// SPDX-License-Identifier: MIT
// The room windows behind the handlers' RoomsUi, the contact list's room entries
// ("Groups", "Create Room", "Join Room", "Invite"), and what the directory windows share:
// leaving the current room for another one. UI thread only.
#pragma once

#include <QList>
#include <QPointer>
#include <string>

#include "client/ViewBatch.h"
#include "dispatch/BannersUi.h"
#include "dispatch/RoomsUi.h"
#include "protocol/commands/RoomCommands.h"

class QWidget;

namespace tarnix {

class JoinBook;
class TChatForm;
class TDM;

inline constexpr const char* LeaveAndJoinQuestion =
    "Are you sure you want to leave this room and join the new one?";

// The window of ChatFormTable's current row, or null.
TChatForm* CurrentChatForm(const TDM& dm);

// What entering a room does while the current room window is open for that same room.
enum class SameRoom { Nothing, Ask };
// Enters join.room: with no room window open, sends JoinRoom; with one open for another
// room (or for the same one when sameRoom is Ask), asks first and on Yes closes it, then
// sends. True when JoinRoom went out.
bool LeaveAndJoin(TDM& dm, JoinBook& joins, const cmd::JoinRoom& join, SameRoom sameRoom);

// Keeps a window on the desktop's work area: moved up or left to end at its bottom or
// right edge, negative left or top made 0.
void ClampToWorkArea(QWidget* window);
// The groups window closes when a room window is shown.
void CloseGroupsWindow();

// Its member-list batch is one of TDM's view batches, so a box a room handler opens shows
// the members that came before it.
class RoomWindows final : public RoomsUi, public BannersUi, public ViewBatch {
public:
    RoomWindows(TDM& dm, JoinBook& joins);
    ~RoomWindows() override;

    // The contact list's entries.
    void ShowGroups();
    void ShowCreateRoom();
    void ShowJoinRoom();
    void Invite(const QString& nickname);

    void AddGroupEntry(const std::string& group, const std::string& roomCount) override;
    void AddRoomEntry(const std::string& room, const std::string& users, const std::string& lock,
                      const std::string& status) override;
    void RoomCreated(const std::string& room, const std::string& lock) override;
    void RoomRefused() override;
    void ShowInvitation(const std::string& fromUser, const std::string& group,
                        const std::string& room) override;
    void CloseCreateAndJoinWindows() override;

    void BeginBatch() override;
    void EndBatch() override;
    int SuspendBatch() override;
    void ResumeBatch(int depth) override;
    bool RoomWindowExists(const QString& window) const override;
    QString OpenRoomWindow(const std::string& room, const std::string& ownerFlag,
                           const std::string& group) override;
    void AddMember(const QString& window, const MemberRow& member) override;
    void RemoveMember(const QString& window, const std::string& nickname) override;
    void ClearMembers(const QString& window) override;
    void CloseRoomWindow(const QString& window) override;
    void SetMemberColor(const QString& window, const std::string& nickname,
                        WinColor color) override;
    void ShowStatusText(const QString& window, const QString& text) override;
    void AddChatText(const QString& window, const std::string& html) override;
    void AddChatPicture(const QString& window, const std::string& header,
                        const std::string& picture) override;
    void PresentBanner(const QString& window, const cmd::Banner& banner) override;

private:
    TDM& dm_;
    JoinBook& joins_;
    int batchDepth_ = 0;
    // Windows whose member model is inside the current batch.
    QList<QPointer<TChatForm>> batched_;
};

}  // namespace tarnix
