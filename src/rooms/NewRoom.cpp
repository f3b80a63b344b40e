// SPDX-License-Identifier: MIT
#include "rooms/NewRoom.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "client/Data.h"
#include "messages/TextColor.h"
#include "platform/Dialogs.h"
#include "protocol/commands/RoomCommands.h"
#include "rooms/Chat.h"
#include "rooms/RoomDirectory.h"
#include "rooms/RoomRegistry.h"
#include "rooms/RoomWindows.h"

namespace tarnix {

// Points at the open dialog, or is null when there is none.
TNewRForm* NewRForm = nullptr;

TNewRForm::TNewRForm(TDM& dm, JoinBook& joins, QWidget* parent)
    : RoomDialog(dm, QStringLiteral("NewRForm"), QStringLiteral("Create new room"), parent),
      joins_(joins) {
    // The constructor is the only place that sets the global; the destructor clears it.
    NewRForm = this;
    NameLabel = new QLabel(QStringLiteral("Room name:"), Body());
    NameEdit = new QLineEdit(Body());
    LockedBox = new QCheckBox(QStringLiteral("Locked"), Body());
    SetRows({{GroupLabel, GroupBox},
             {NameLabel, NameEdit},
             {nullptr, LockedBox},
             {PassLabel, PassEdit},
             {CodeLabel, CodeEdit}});
    connect(GroupBox, &QComboBox::activated, this, [this] { NameEdit->setFocus(); });
    connect(LockedBox, &QCheckBox::toggled, this, &TNewRForm::SetPasswordRowEnabled);
    // Every field stays disabled until the first group arrives, and the password row until Locked
    // is checked.
    SetFieldsEnabled(false);
    SetPasswordRowEnabled(false);
}

TNewRForm::~TNewRForm() {
    // Cleared only if the global still points here, so a newer instance is not lost when an older
    // one goes.
    if (NewRForm == this) NewRForm = nullptr;
}

void TNewRForm::SetFieldsEnabled(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{GroupLabel, GroupBox, NameLabel, NameEdit,
                                                      LockedBox, CodeLabel, CodeEdit})
        w->setEnabled(on);
    // Edit colours are applied only when enabling; SetPasswordRowEnabled colours the password edit
    // itself.
    if (on)
        for (QWidget* w : {static_cast<QWidget*>(GroupBox), static_cast<QWidget*>(NameEdit),
                           static_cast<QWidget*>(CodeEdit)})
            SetEditColor(w, dm_.Settings.CurrentTheme.editsColor);
}

void TNewRForm::showEvent(QShowEvent* event) {
    // The width fits the password label plus an edit at least 200 pixels wide. The height allows
    // the title, one button, the code edit and five more edit heights.
    resize(PassLabel->sizeHint().width() + std::max(PassEdit->sizeHint().width(), 200) + 30,
           TitleHeight() + OkBut->sizeHint().height() + CodeEdit->sizeHint().height() +
               5 * NameEdit->sizeHint().height() + 50);
    RoomDialog::showEvent(event);
}

void TNewRForm::AddGroupEntry(const std::string& group) {
    if (!groupsArrived_) {
        groupsArrived_ = true;
        SetFieldsEnabled(true);
    }
    // The shown text is converted for display, while the item data keeps the group's raw bytes,
    // which Chosen returns.
    GroupBox->addItem(dm_.ToDisplay(group), QByteArray::fromStdString(group));
}

void TNewRForm::OkClick() {
    const std::string room = dm_.FromDisplay(NameEdit->text());
    const std::string group = Chosen(GroupBox);
    const bool locked = LockedBox->isChecked();
    // Without Locked, any typed password is dropped and an empty one is sent.
    const std::string password = locked ? dm_.FromDisplay(PassEdit->text()) : std::string();
    // Checks run in order, room name, then group, then a password if locked, and only the first
    // failure is reported.
    if (room.empty()) {
        dm_.Dlg().Information(dm_.LangText(36));
    } else if (group.empty()) {
        dm_.Dlg().Information(dm_.LangText(35));
    } else if (locked && password.empty()) {
        dm_.Dlg().Information(dm_.LangText(34));
    } else {
        // Remembered so RoomCreated enters the group that was asked for, even if the combo box
        // changed since.
        requestedGroup_ = group;
        dm_.SendCommand(cmd::Encode(
            cmd::NewRoom{.group = group,
                         .room = room,
                         .password = password,
                         .nickname = dm_.Own.OwnName,
                         .permanent = std::string(NewRoomPermanentFlag(dm_.Own.OwnType)),
                         .adminCode = dm_.FromDisplay(CodeEdit->text())}));
    }
}

void TNewRForm::RoomCreated(const std::string& room) {
    // The room now open is closed before the join is sent.
    if (TChatForm* open = CurrentChatForm(dm_)) open->close();
    // With no request sent from here, the current choice is used.
    const std::string group = requestedGroup_.empty() ? Chosen(GroupBox) : requestedGroup_;
    SendJoinRoom(
        dm_, joins_,
        cmd::JoinRoom{.nickname = dm_.Own.OwnName, .group = group, .room = room, .fieldCount = 3});
    // Closing deletes the dialog because of WA_DeleteOnClose.
    close();
}

}  // namespace tarnix
