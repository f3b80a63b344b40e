// SPDX-License-Identifier: MIT
#include "rooms/InviteRoom.h"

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
#include "rooms/RoomWindows.h"

namespace tarnix {

// The single live invitation window. The constructor sets it, and the destructor clears it only
// while it still points at this instance, so a later instance that has replaced it keeps its
// entry.
TInviteForm* InviteForm = nullptr;

namespace {

// Builds a panel with an empty form layout on top and an OK/Close row pushed to the right. The
// form and both buttons come back through the reference parameters. The constructor calls this
// twice with the same three locals, so each panel's connects must be made before the next call
// overwrites them.
QWidget* Panel(QWidget* parent, QFormLayout*& form, QPushButton*& ok, QPushButton*& close) {
    auto* panel = new QWidget(parent);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    form = new QFormLayout;
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    ok = new QPushButton(QStringLiteral("OK"), panel);
    close = new QPushButton(QStringLiteral("Close"), panel);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    return panel;
}

}  // namespace

TInviteForm::TInviteForm(TDM& dm, JoinBook& joins, QWidget* parent)
    : ThemedWindow(parent), dm_(dm), joins_(joins) {
    InviteForm = this;
    // With WA_DeleteOnClose, every close destroys the form, including the one from CloseTimer.
    // That runs the destructor, which clears InviteForm.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("InviteForm"));
    setWindowTitle(QStringLiteral("Invitation"));
    auto* main = new QVBoxLayout(Body());
    QFormLayout* form = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* closeBut = nullptr;

    SendPanel = Panel(Body(), form, ok, closeBut);
    InviteeLabel = new QLabel(SendPanel);
    SendGroupLabel = new QLabel(SendPanel);
    SendRoomLabel = new QLabel(SendPanel);
    form->addRow(InviteeLabel);
    form->addRow(QStringLiteral("Group name:"), SendGroupLabel);
    form->addRow(QStringLiteral("Room name:"), SendRoomLabel);
    connect(ok, &QPushButton::clicked, this, &TInviteForm::SendOkClick);
    connect(closeBut, &QPushButton::clicked, this, &QWidget::close);
    main->addWidget(SendPanel);

    // Rebinding form, ok and closeBut here is why the sending panel's connects had to come first.
    ReceivePanel = Panel(Body(), form, ok, closeBut);
    FromLabel = new QLabel(ReceivePanel);
    GroupLabel = new QLabel(ReceivePanel);
    RoomLabel = new QLabel(ReceivePanel);
    PassEdit = new QLineEdit(ReceivePanel);
    PassEdit->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("From user:"), FromLabel);
    form->addRow(QStringLiteral("Group:"), GroupLabel);
    form->addRow(QStringLiteral("Room name:"), RoomLabel);
    form->addRow(QStringLiteral("Password:"), PassEdit);
    connect(ok, &QPushButton::clicked, this, &TInviteForm::ReceiveOkClick);
    connect(closeBut, &QPushButton::clicked, this, &QWidget::close);
    main->addWidget(ReceivePanel);
    // Only one panel shows at a time. The form starts in sending mode, matching receiving_ =
    // false.
    ReceivePanel->hide();

    // The timer is single-shot, so each OK closes the window once, CloseDelayMs after the click.
    CloseTimer.setSingleShot(true);
    CloseTimer.setInterval(CloseDelayMs);
    connect(&CloseTimer, &QTimer::timeout, this, &QWidget::close);
    resize(300, 180);
}

TInviteForm::~TInviteForm() {
    if (InviteForm == this) InviteForm = nullptr;
}

void TInviteForm::PrepareSending(const std::string& invitee) {
    receiving_ = false;
    invitee_ = invitee;
    // ToDisplay is used only for the label. The raw bytes stay in invitee_ for the Invite command.
    InviteeLabel->setText(dm_.ToDisplay(invitee));
    ReceivePanel->hide();
    SendPanel->show();
}

void TInviteForm::showEvent(QShowEvent* event) {
    ThemedWindow::showEvent(event);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ToQColor(dm_.Settings.CurrentTheme.formColor));
    setPalette(pal);
    // In receiving mode, group_ and room_ hold the invitation's names, and the current room window
    // must not overwrite them.
    if (receiving_) return;
    // With no current room window, both names become empty, and SendOkClick then refuses with a
    // message.
    const TChatForm* current = CurrentChatForm(dm_);
    group_ = current ? current->GroupName : std::string();
    room_ = current ? current->RoomName : std::string();
    SendGroupLabel->setText(dm_.ToDisplay(group_));
    SendRoomLabel->setText(dm_.ToDisplay(room_));
}

void TInviteForm::ShowReceived(const std::string& fromUser, const std::string& group,
                               const std::string& room) {
    receiving_ = true;
    group_ = group;
    room_ = room;
    FromLabel->setText(dm_.ToDisplay(fromUser));
    GroupLabel->setText(dm_.ToDisplay(group));
    RoomLabel->setText(dm_.ToDisplay(room));
    PassEdit->clear();
    SendPanel->hide();
    ReceivePanel->show();
    // If an invitation arrives while an earlier OK's close is pending, the timer is stopped so the
    // window stays up for the new one.
    CloseTimer.stop();
    show();
    raise();
}

void TInviteForm::SendOkClick() {
    // The group is checked before the room, each with its own language text. Nothing is sent and
    // the window stays open.
    if (group_.empty()) {
        dm_.Dlg().Information(dm_.LangText(35));
        return;
    }
    if (room_.empty()) {
        dm_.Dlg().Information(dm_.LangText(36));
        return;
    }
    dm_.SendCommand(cmd::Encode(cmd::Invite{
        .invitee = invitee_, .inviter = dm_.Own.OwnName, .group = group_, .room = room_}));
    // The close is delayed rather than immediate, and no server reply is awaited.
    CloseTimer.start();
}

void TInviteForm::ReceiveOkClick() {
    // Joins the invited room with the typed password turned back from display form. The result of
    // LeaveAndJoin is not checked, so the close timer starts either way.
    LeaveAndJoin(dm_, joins_,
                 cmd::JoinRoom{.nickname = dm_.Own.OwnName,
                               .group = group_,
                               .room = room_,
                               .password = dm_.FromDisplay(PassEdit->text()),
                               .fieldCount = 4},
                 SameRoom::Nothing);
    CloseTimer.start();
}

void TInviteForm::keyPressEvent(QKeyEvent* event) {
    // Return and Enter both act as OK for whichever panel receiving_ says is showing. The key is
    // consumed.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (receiving_) {
            ReceiveOkClick();
        } else {
            SendOkClick();
        }
        return;
    }
    ThemedWindow::keyPressEvent(event);
}

}  // namespace tarnix
