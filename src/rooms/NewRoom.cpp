// SPDX-License-Identifier: MIT
#include "rooms/NewRoom.h"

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
#include "rooms/Chat.h"
#include "rooms/RoomDirectory.h"
#include "rooms/RoomRegistry.h"
#include "rooms/RoomWindows.h"

namespace tarnix {

TNewRForm* NewRForm = nullptr;

TNewRForm::TNewRForm(TDM& dm, JoinBook& joins, QWidget* parent)
    : ThemedWindow(parent), dm_(dm), joins_(joins) {
    NewRForm = this;
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("NewRForm"));
    setWindowTitle(QStringLiteral("Create new room"));
    auto* main = new QVBoxLayout(Body());
    auto* form = new QFormLayout;
    GroupLabel = new QLabel(QStringLiteral("Select group:"), Body());
    GroupBox = new QComboBox(Body());
    NameLabel = new QLabel(QStringLiteral("Room name:"), Body());
    NameEdit = new QLineEdit(Body());
    LockedBox = new QCheckBox(QStringLiteral("Locked"), Body());
    PassLabel = new QLabel(QStringLiteral("Password:"), Body());
    PassEdit = new QLineEdit(Body());
    PassEdit->setEchoMode(QLineEdit::Password);
    CodeLabel = new QLabel(QStringLiteral("Admin code:"), Body());
    CodeEdit = new QLineEdit(Body());
    form->addRow(GroupLabel, GroupBox);
    form->addRow(NameLabel, NameEdit);
    form->addRow(QString(), LockedBox);
    form->addRow(PassLabel, PassEdit);
    form->addRow(CodeLabel, CodeEdit);
    main->addLayout(form);
    auto* buttons = new QHBoxLayout;
    OkBut = new QPushButton(QStringLiteral("OK"), Body());
    CloseBut = new QPushButton(QStringLiteral("Close"), Body());
    buttons->addStretch(1);
    buttons->addWidget(OkBut);
    buttons->addWidget(CloseBut);
    main->addLayout(buttons);
    connect(OkBut, &QPushButton::clicked, this, &TNewRForm::OkClick);
    connect(CloseBut, &QPushButton::clicked, this, &QWidget::close);
    connect(GroupBox, &QComboBox::activated, this, [this] { NameEdit->setFocus(); });
    connect(LockedBox, &QCheckBox::toggled, this, &TNewRForm::SetLocked);
    SetFieldsEnabled(false);
    SetLocked(false);
}

TNewRForm::~TNewRForm() {
    if (NewRForm == this) NewRForm = nullptr;
}

void TNewRForm::SetFieldsEnabled(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{GroupLabel, GroupBox, NameLabel, NameEdit,
                                                      LockedBox, CodeLabel, CodeEdit})
        w->setEnabled(on);
    if (on)
        for (QWidget* w : {static_cast<QWidget*>(GroupBox), static_cast<QWidget*>(NameEdit),
                           static_cast<QWidget*>(CodeEdit)})
            SetEditColor(w, dm_.Settings.CurrentTheme.editsColor);
}

void TNewRForm::SetLocked(bool on) {
    PassLabel->setEnabled(on);
    PassEdit->setEnabled(on);
    SetEditColor(PassEdit, on ? dm_.Settings.CurrentTheme.editsColor : RgbColor(192, 192, 192));
    if (on) PassEdit->setFocus();
}

void TNewRForm::showEvent(QShowEvent* event) {
    ThemedWindow::showEvent(event);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ToQColor(dm_.Settings.CurrentTheme.formColor));
    setPalette(pal);
    SetTextColor(OkBut, dm_.Settings.CurrentTheme.buttonsFontColor);
    SetTextColor(CloseBut, dm_.Settings.CurrentTheme.buttonsFontColor);
    resize(PassLabel->sizeHint().width() + std::max(PassEdit->sizeHint().width(), 200) + 30,
           TitleHeight() + OkBut->sizeHint().height() + CodeEdit->sizeHint().height() +
               5 * NameEdit->sizeHint().height() + 50);
    dm_.SendCommand(cmd::Encode(cmd::GetGroups{.nickname = dm_.Own.OwnName}));
}

void TNewRForm::AddGroupEntry(const std::string& group) {
    if (!groupsArrived_) {
        groupsArrived_ = true;
        SetFieldsEnabled(true);
    }
    GroupBox->addItem(dm_.ToDisplay(group), QByteArray::fromStdString(group));
}

void TNewRForm::OkClick() {
    const std::string room = dm_.FromDisplay(NameEdit->text());
    const std::string group = GroupBox->currentData().toByteArray().toStdString();
    const bool locked = LockedBox->isChecked();
    const std::string password = locked ? dm_.FromDisplay(PassEdit->text()) : std::string();
    if (room.empty()) {
        dm_.Dlg().Information(dm_.LangText(36));
    } else if (group.empty()) {
        dm_.Dlg().Information(dm_.LangText(35));
    } else if (locked && password.empty()) {
        dm_.Dlg().Information(dm_.LangText(34));
    } else {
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
    if (TChatForm* open = CurrentChatForm(dm_)) open->close();
    const std::string group = requestedGroup_.empty()
                                  ? GroupBox->currentData().toByteArray().toStdString()
                                  : requestedGroup_;
    SendJoinRoom(
        dm_, joins_,
        cmd::JoinRoom{.nickname = dm_.Own.OwnName, .group = group, .room = room, .fieldCount = 3});
    close();
}

void TNewRForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OkClick();
        return;
    }
    ThemedWindow::keyPressEvent(event);
}

}  // namespace tarnix
