// SPDX-License-Identifier: MIT
#include "rooms/EnterRoom.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "client/Data.h"
#include "messages/TextColor.h"
#include "platform/Dialogs.h"
#include "protocol/commands/RoomCommands.h"
#include "rooms/RoomDirectory.h"
#include "rooms/RoomWindows.h"

namespace tarnix {

// Holds the most recently constructed form. The destructor clears it only while it still points at
// that instance, so a newer form is not lost when an older one is destroyed.
TEnterForm* EnterForm = nullptr;

TEnterForm::TEnterForm(TDM& dm, JoinBook& joins, QWidget* parent)
    : RoomDialog(dm, QStringLiteral("EnterForm"), QStringLiteral("Join chat room"), parent),
      RoomsTable(MakeRoomsTable()),
      joins_(joins) {
    EnterForm = this;
    RoomLabel = new QLabel(QStringLiteral("Room name:"), Body());
    RoomBox = new QComboBox(Body());
    InvisibleBox = new QCheckBox(QStringLiteral("Invisible"), Body());
    // The last row has no label, so the invisible checkbox stands alone. The group, password and
    // code widgets come from RoomDialog.
    SetRows({{GroupLabel, GroupBox},
             {RoomLabel, RoomBox},
             {PassLabel, PassEdit},
             {CodeLabel, CodeEdit},
             {nullptr, InvisibleBox}});
    connect(GroupBox, &QComboBox::activated, this, &TEnterForm::GroupChosen);
    connect(RoomBox, &QComboBox::activated, this, &TEnterForm::RoomChosen);
    // The group and room rows stay disabled until the first group or room is added. The password
    // row is handled separately by SetPasswordEnabled, which also empties the field.
    for (QWidget* w : std::initializer_list<QWidget*>{GroupLabel, GroupBox, RoomLabel, RoomBox,
                                                      CodeLabel, CodeEdit})
        w->setEnabled(false);
    SetPasswordEnabled(false);
    resize(320, 220);
}

TEnterForm::~TEnterForm() {
    if (EnterForm == this) EnterForm = nullptr;
}

void TEnterForm::showEvent(QShowEvent* event) {
    // Only moderator types see the option. A hidden box is unchecked as well, so OkClick cannot
    // pass on an earlier choice.
    InvisibleBox->setVisible(IsModeratorType(dm_.Own.OwnType));
    if (!InvisibleBox->isVisible()) InvisibleBox->setChecked(false);
    RoomDialog::showEvent(event);
}

void TEnterForm::SetPasswordEnabled(bool on) {
    SetPasswordRowEnabled(on);
    // Emptying the field on disable keeps a password typed for one locked room from being sent for
    // another room.
    if (!on) PassEdit->clear();
}

void TEnterForm::AddGroupEntry(const std::string& group) {
    // The first group enables and colours the group controls once; later groups are only appended.
    // The item text is the display form, while the item data keeps the raw string that Chosen
    // returns.
    if (!groupsArrived_) {
        groupsArrived_ = true;
        GroupLabel->setEnabled(true);
        GroupBox->setEnabled(true);
        SetEditColor(GroupBox, dm_.Settings.CurrentTheme.editsColor);
    }
    GroupBox->addItem(dm_.ToDisplay(group), QByteArray::fromStdString(group));
}

void TEnterForm::AddRoomEntry(const std::string& room, const std::string& users,
                              const std::string& lock, const std::string& status) {
    // The "NO" entry and a room already in RoomsTable are skipped, so a repeated room list does
    // not duplicate items. The first real room enables the room and admin-code rows.
    if (room == "NO" || RoomsTable.Find("Name", room) >= 0) return;
    if (!roomsArrived_) {
        roomsArrived_ = true;
        for (QWidget* w : std::initializer_list<QWidget*>{RoomLabel, RoomBox, CodeLabel, CodeEdit})
            w->setEnabled(true);
        SetEditColor(RoomBox, dm_.Settings.CurrentTheme.editsColor);
        SetEditColor(CodeEdit, dm_.Settings.CurrentTheme.editsColor);
    }
    RoomBox->addItem(dm_.ToDisplay(room), QByteArray::fromStdString(room));
    // RoomsTable keeps the users, lock and status of each room. Sorting reorders only the table,
    // not the combo box; RoomChosen looks rooms up by name, so the order does not matter.
    AddRoomRow(RoomsTable, room, users, lock, status);
    SortRoomsByUsers(RoomsTable);
}

void TEnterForm::GroupChosen() {
    // The previous group's rooms and password are dropped before the rooms of the newly chosen
    // group are requested.
    RoomBox->clear();
    RoomsTable.Clear();
    SetPasswordEnabled(false);
    dm_.SendCommand(cmd::Encode(cmd::GetRooms{.group = Chosen(GroupBox)}));
}

void TEnterForm::RoomChosen() {
    const int row = RoomsTable.Find("Name", Chosen(RoomBox));
    // The password row is enabled only when the Lock column is exactly "1". A room missing from
    // the table (row -1) leaves it disabled.
    SetPasswordEnabled(row >= 0 && RoomsTable.GetAt(row, "Lock") == "1");
}

void TEnterForm::OkClick() {
    const std::string group = Chosen(GroupBox);
    const std::string room = Chosen(RoomBox);
    // The enabled state of the password row is what marks the room as locked here.
    const bool locked = PassLabel->isEnabled();
    const std::string password = locked ? dm_.FromDisplay(PassEdit->text()) : std::string();
    // The checks run in order: group, room, password. The first missing value shows its message
    // and nothing is sent.
    if (group.empty()) {
        dm_.Dlg().Information(dm_.LangText(35));
        return;
    }
    if (room.empty()) {
        dm_.Dlg().Information(dm_.LangText(36));
        return;
    }
    if (locked && password.empty()) {
        dm_.Dlg().Information(dm_.LangText(34));
        return;
    }
    // An unlocked room is entered again even from its own window; a locked one is not.
    LeaveAndJoin(dm_, joins_,
                 cmd::JoinRoom{.nickname = dm_.Own.OwnName,
                               .group = group,
                               .room = room,
                               .password = password,
                               .invisible = std::string(
                                   JoinInvisibleFlag(dm_.Own.OwnType, InvisibleBox->isChecked())),
                               .adminCode = dm_.FromDisplay(CodeEdit->text()),
                               .fieldCount = 6},
                 locked ? SameRoom::Nothing : SameRoom::Ask);
}

}  // namespace tarnix
