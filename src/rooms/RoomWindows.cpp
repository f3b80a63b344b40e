// SPDX-License-Identifier: MIT
#include "rooms/RoomWindows.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <utility>

#include "client/Data.h"
#include "platform/Dialogs.h"
#include "rooms/Chat.h"
#include "rooms/EnterRoom.h"
#include "rooms/InviteRoom.h"
#include "rooms/JoinBook.h"
#include "rooms/List.h"
#include "rooms/MemberModel.h"
#include "rooms/NewRoom.h"
#include "rooms/RoomRegistry.h"

namespace tarnix {

// With no current row the window name is empty, and FindChatForm receives it as it is.
TChatForm* CurrentChatForm(const TDM& dm) { return FindChatForm(CurrentRoomWindow(dm)); }

bool LeaveAndJoin(TDM& dm, JoinBook& joins, const cmd::JoinRoom& join, SameRoom sameRoom) {
    if (TChatForm* open = CurrentChatForm(dm)) {
        // For the same room under Nothing, nothing is asked or sent and the result is false.
        if (open->RoomName == join.room && sameRoom == SameRoom::Nothing) return false;
        // A No leaves the open window as it is and sends nothing.
        if (!dm.Dlg().Confirm(QString::fromLatin1(LeaveAndJoinQuestion))) return false;
        // Closing sends ExitRoom at once, so the server has it before this JoinRoom.
        open->close();
    }
    // If this send fails after a Yes, the previous room window has already been closed.
    return SendJoinRoom(dm, joins, join);
}

void ClampToWorkArea(QWidget* window) {
    // The window's own screen comes first, then the primary screen. With neither, the window is
    // not moved.
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    QRect frame = window->frameGeometry();
    // Only the bottom and right edges are pulled in. On a work area spanning 0 to 1919, a frame at
    // left 1800 that is 300 wide ends at 2099 and moves to left 1620.
    if (frame.bottom() > area.bottom()) frame.moveBottom(area.bottom());
    if (frame.right() > area.right()) frame.moveRight(area.right());
    // The final clamp is to 0, not to the work area's left or top. A frame wider than the area
    // ends at left 0 and still overflows on the right.
    window->move(std::max(frame.left(), 0), std::max(frame.top(), 0));
}

void CloseGroupsWindow() {
    if (ListForm) ListForm->close();
}

// ---- contact list entries ---------------------------------------------------------------

namespace {

template <class Form>
Form* ShowForm(Form* existing, TDM& dm, JoinBook& joins) {
    // An open window is reused and raised. Otherwise a new one is built with the shared TDM and
    // JoinBook.
    Form* form = existing ? existing : new Form(dm, joins);
    form->show();
    form->raise();
    form->activateWindow();
    return form;
}

}  // namespace

RoomWindows::RoomWindows(TDM& dm, JoinBook& joins) : dm_(dm), joins_(joins) {
    // Registering makes TDM's view batches reach BeginBatch and EndBatch here. The destructor
    // unregisters it.
    dm_.AddViewBatch(this);
}

RoomWindows::~RoomWindows() { dm_.RemoveViewBatch(this); }

void RoomWindows::ShowGroups() { ShowForm(ListForm, dm_, joins_); }
void RoomWindows::ShowCreateRoom() { ShowForm(NewRForm, dm_, joins_); }
void RoomWindows::ShowJoinRoom() { ShowForm(EnterForm, dm_, joins_); }

void RoomWindows::Invite(const QString& nickname) {
    // An existing invite window is reused, and the recipient is converted from its display form
    // before it is stored.
    TInviteForm* form = InviteForm ? InviteForm : new TInviteForm(dm_, joins_);
    form->PrepareSending(dm_.FromDisplay(nickname));
    // The group and room are read on show: hide first so a window already open reads them.
    form->hide();
    form->show();
    form->raise();
}

// ---- directory operations -------------------------------------------------------------------

void RoomWindows::AddGroupEntry(const std::string& group, const std::string& roomCount) {
    // Each open directory window gets the group. The create and join windows get only its name,
    // without the room count.
    if (ListForm) ListForm->AddGroupEntry(group, roomCount);
    if (NewRForm) NewRForm->AddGroupEntry(group);
    if (EnterForm) EnterForm->AddGroupEntry(group);
}

void RoomWindows::AddRoomEntry(const std::string& room, const std::string& users,
                               const std::string& lock, const std::string& status) {
    if (ListForm) ListForm->AddRoomEntry(room, users, lock, status);
    // Rooms go to the groups and join windows only, because the create window lists groups alone.
    if (EnterForm) EnterForm->AddRoomEntry(room, users, lock, status);
}

void RoomWindows::RoomCreated(const std::string& room, const std::string& lock) {
    if (ListForm) ListForm->RoomCreated(room, lock);
    if (NewRForm) NewRForm->RoomCreated(room);
}

void RoomWindows::RoomRefused() {
    // A refusal touches only the groups window's create panel. An open create window stays as it
    // is.
    if (ListForm) ListForm->HideCreatePanel();
}

void RoomWindows::ShowInvitation(const std::string& fromUser, const std::string& group,
                                 const std::string& room) {
    TInviteForm* form = InviteForm ? InviteForm : new TInviteForm(dm_, joins_);
    // An invitation builds the invite window if none exists.
    form->ShowReceived(fromUser, group, room);
}

void RoomWindows::CloseCreateAndJoinWindows() {
    if (NewRForm) NewRForm->close();
    if (EnterForm) EnterForm->close();
}

// ---- room windows -------------------------------------------------------------------------

bool RoomWindows::RoomWindowExists(const QString& window) const { return FindChatForm(window); }

QString RoomWindows::OpenRoomWindow(const std::string& room, const std::string& ownerFlag,
                                    const std::string& group) {
    // Each call builds a new window. The ComponentName it returns is the key that later calls pass
    // as window, found through FindChatForm.
    auto* form = new TChatForm(dm_, joins_);
    form->Open(room, ownerFlag, group);
    return form->ComponentName();
}

void RoomWindows::BeginBatch() { ++batchDepth_; }

void RoomWindows::EndBatch() {
    // Only the outermost EndBatch flushes, and a call at depth zero does nothing. For example,
    // Begin, Begin, End leaves depth 1 and flushes nothing, and the next End flushes. batched_ is
    // emptied before the loop, and windows closed meanwhile come back null from their QPointer and
    // are skipped.
    if (batchDepth_ == 0 || --batchDepth_ > 0) return;
    const QList<QPointer<TChatForm>> windows = std::exchange(batched_, {});
    for (const QPointer<TChatForm>& form : windows)
        if (form) form->Members()->EndBatch();
}

// The depth is forced to 1 so that EndBatch flushes at once. With depth 2, SuspendBatch returns 2
// and leaves 0, and ResumeBatch(2) restores 2 with an empty batched_.
int RoomWindows::SuspendBatch() {
    const int depth = batchDepth_;
    if (depth > 0) {
        batchDepth_ = 1;
        EndBatch();
    }
    return depth;
}

void RoomWindows::ResumeBatch(int depth) { batchDepth_ += depth; }

void RoomWindows::AddMember(const QString& window, const MemberRow& member) {
    TChatForm* form = FindChatForm(window);
    if (!form) return;
    // A window enters the batch on its first AddMember. The contains test keeps BeginBatch from
    // running twice on the same model.
    if (batchDepth_ > 0 && !batched_.contains(form)) {
        form->Members()->BeginBatch();
        batched_.append(form);
    }
    form->AddMember(member);
}

void RoomWindows::RemoveMember(const QString& window, const std::string& nickname) {
    // These forwarders ignore a window name that no longer resolves to a form.
    if (TChatForm* form = FindChatForm(window)) form->RemoveMember(nickname);
}

void RoomWindows::ClearMembers(const QString& window) {
    if (TChatForm* form = FindChatForm(window)) form->ClearMembers();
}

void RoomWindows::CloseRoomWindow(const QString& window) {
    if (TChatForm* form = FindChatForm(window)) form->close();
}

void RoomWindows::SetMemberColor(const QString& window, const std::string& nickname,
                                 WinColor color) {
    if (TChatForm* form = FindChatForm(window)) form->SetMemberColor(nickname, color);
}

void RoomWindows::ShowStatusText(const QString& window, const QString& text) {
    if (TChatForm* form = FindChatForm(window)) form->ShowStatusText(text);
}

void RoomWindows::AddChatText(const QString& window, const std::string& html) {
    if (TChatForm* form = FindChatForm(window)) form->AddChatText(html);
}

void RoomWindows::AddChatPicture(const QString& window, const std::string& header,
                                 const std::string& picture) {
    if (TChatForm* form = FindChatForm(window)) form->AddChatPicture(header, picture);
}

void RoomWindows::PresentBanner(const QString& window, const cmd::Banner& banner) {
    if (TChatForm* form = FindChatForm(window))
        form->PresentBanner(banner.key, banner.pictureUrl, banner.clickUrl, banner.seconds,
                            banner.bannerId);
}

}  // namespace tarnix
