// SPDX-License-Identifier: MIT
#include "rooms/EnterRoom.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "client/Data.h"
#include "messages/TextColor.h"
#include "platform/Dialogs.h"
#include "protocol/commands/RoomCommands.h"
#include "rooms/RoomDirectory.h"
#include "rooms/RoomWindows.h"

namespace tarnix {

TEnterForm* EnterForm = nullptr;

namespace {

std::string Bytes(const QComboBox* box) { return box->currentData().toByteArray().toStdString(); }

}  // namespace

TEnterForm::TEnterForm(TDM& dm, JoinBook& joins, QWidget* parent)
    : ThemedWindow(parent), RoomsTable(MakeRoomsTable()), dm_(dm), joins_(joins) {
    EnterForm = this;
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("EnterForm"));
    setWindowTitle(QStringLiteral("Join chat room"));
    auto* main = new QVBoxLayout(Body());
    auto* form = new QFormLayout;
    GroupLabel = new QLabel(QStringLiteral("Select group:"), Body());
    GroupBox = new QComboBox(Body());
    RoomLabel = new QLabel(QStringLiteral("Room name:"), Body());
    RoomBox = new QComboBox(Body());
    PassLabel = new QLabel(QStringLiteral("Password:"), Body());
    PassEdit = new QLineEdit(Body());
    PassEdit->setEchoMode(QLineEdit::Password);
    CodeLabel = new QLabel(QStringLiteral("Admin code:"), Body());
    CodeEdit = new QLineEdit(Body());
    InvisibleBox = new QCheckBox(QStringLiteral("Invisible"), Body());
    form->addRow(GroupLabel, GroupBox);
    form->addRow(RoomLabel, RoomBox);
    form->addRow(PassLabel, PassEdit);
    form->addRow(CodeLabel, CodeEdit);
    form->addRow(QString(), InvisibleBox);
    main->addLayout(form);
    auto* buttons = new QHBoxLayout;
    OkBut = new QPushButton(QStringLiteral("OK"), Body());
    CloseBut = new QPushButton(QStringLiteral("Close"), Body());
    buttons->addStretch(1);
    buttons->addWidget(OkBut);
    buttons->addWidget(CloseBut);
    main->addLayout(buttons);
    connect(OkBut, &QPushButton::clicked, this, &TEnterForm::OkClick);
    connect(CloseBut, &QPushButton::clicked, this, &QWidget::close);
    connect(GroupBox, &QComboBox::activated, this, &TEnterForm::GroupChosen);
    connect(RoomBox, &QComboBox::activated, this, &TEnterForm::RoomChosen);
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
    ThemedWindow::showEvent(event);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ToQColor(dm_.Settings.CurrentTheme.formColor));
    setPalette(pal);
    SetTextColor(OkBut, dm_.Settings.CurrentTheme.buttonsFontColor);
    SetTextColor(CloseBut, dm_.Settings.CurrentTheme.buttonsFontColor);
    InvisibleBox->setVisible(IsModeratorType(dm_.Own.OwnType));
    if (!InvisibleBox->isVisible()) InvisibleBox->setChecked(false);
    dm_.SendCommand(cmd::Encode(cmd::GetGroups{.nickname = dm_.Own.OwnName}));
}

void TEnterForm::SetPasswordEnabled(bool on) {
    PassLabel->setEnabled(on);
    PassEdit->setEnabled(on);
    SetEditColor(PassEdit, on ? dm_.Settings.CurrentTheme.editsColor : RgbColor(192, 192, 192));
    if (on) {
        PassEdit->setFocus();
    } else {
        PassEdit->clear();
    }
}

void TEnterForm::AddGroupEntry(const std::string& group) {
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
    if (room == "NO" || RoomsTable.Find("Name", room) >= 0) return;
    if (!roomsArrived_) {
        roomsArrived_ = true;
        for (QWidget* w : std::initializer_list<QWidget*>{RoomLabel, RoomBox, CodeLabel, CodeEdit})
            w->setEnabled(true);
        SetEditColor(RoomBox, dm_.Settings.CurrentTheme.editsColor);
        SetEditColor(CodeEdit, dm_.Settings.CurrentTheme.editsColor);
    }
    RoomBox->addItem(dm_.ToDisplay(room), QByteArray::fromStdString(room));
    AddRoomRow(RoomsTable, room, users, lock, status);
    SortRoomsByUsers(RoomsTable);
}

void TEnterForm::GroupChosen() {
    RoomBox->clear();
    RoomsTable.Clear();
    SetPasswordEnabled(false);
    dm_.SendCommand(cmd::Encode(cmd::GetRooms{.group = Bytes(GroupBox)}));
}

void TEnterForm::RoomChosen() {
    const int row = RoomsTable.Find("Name", Bytes(RoomBox));
    SetPasswordEnabled(row >= 0 && RoomsTable.GetAt(row, "Lock") == "1");
}

void TEnterForm::OkClick() {
    const std::string group = Bytes(GroupBox);
    const std::string room = Bytes(RoomBox);
    const bool locked = PassLabel->isEnabled();
    const std::string password = locked ? dm_.FromDisplay(PassEdit->text()) : std::string();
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

void TEnterForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OkClick();
        return;
    }
    ThemedWindow::keyPressEvent(event);
}

}  // namespace tarnix
