// SPDX-License-Identifier: MIT
#include "rooms/RoomDialog.h"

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
#include "protocol/commands/RoomCommands.h"

namespace tarnix {

// Shared by room dialogs: all widgets are children of Body(), and the derived class lays them out
// once with SetRows.
RoomDialog::RoomDialog(TDM& dm, const QString& objectName, const QString& title, QWidget* parent)
    : ThemedWindow(parent), dm_(dm) {
    // Closing deletes the dialog, so each opening builds a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(objectName);
    setWindowTitle(title);
    GroupLabel = new QLabel(QStringLiteral("Select group:"), Body());
    GroupBox = new QComboBox(Body());
    PassLabel = new QLabel(QStringLiteral("Password:"), Body());
    PassEdit = new QLineEdit(Body());
    // The password is typed hidden.
    PassEdit->setEchoMode(QLineEdit::Password);
    CodeLabel = new QLabel(QStringLiteral("Admin code:"), Body());
    CodeEdit = new QLineEdit(Body());
    OkBut = new QPushButton(QStringLiteral("OK"), Body());
    CloseBut = new QPushButton(QStringLiteral("Close"), Body());
    connect(OkBut, &QPushButton::clicked, this, &RoomDialog::OkClick);
    connect(CloseBut, &QPushButton::clicked, this, &QWidget::close);
}

void RoomDialog::SetRows(std::initializer_list<std::pair<QLabel*, QWidget*>> rows) {
    auto* main = new QVBoxLayout(Body());
    auto* form = new QFormLayout;
    for (const auto& [label, field] : rows) {
        if (label)
            form->addRow(label, field);
        else
            form->addRow(QString(), field);
    }
    main->addLayout(form);
    auto* buttons = new QHBoxLayout;
    // The stretch pushes OK and Close to the right edge.
    buttons->addStretch(1);
    buttons->addWidget(OkBut);
    buttons->addWidget(CloseBut);
    main->addLayout(buttons);
}

void RoomDialog::SetPasswordRowEnabled(bool on) {
    PassLabel->setEnabled(on);
    PassEdit->setEnabled(on);
    // A disabled password edit is shown grey in place of the theme's edit colour.
    SetEditColor(PassEdit, on ? dm_.Settings.CurrentTheme.editsColor : RgbColor(192, 192, 192));
    // Enabling the row hands the password edit the keyboard focus, so the password can be typed at
    // once.
    if (on) PassEdit->setFocus();
}

std::string RoomDialog::Chosen(const QComboBox* box) {
    // The raw bytes stored as item data, or an empty string when nothing is chosen.
    return box->currentData().toByteArray().toStdString();
}

void RoomDialog::showEvent(QShowEvent* event) {
    // Each show applies the theme again and asks the server for the group list again, with the own
    // nickname.
    ThemedWindow::showEvent(event);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ToQColor(dm_.Settings.CurrentTheme.formColor));
    setPalette(pal);
    SetTextColor(OkBut, dm_.Settings.CurrentTheme.buttonsFontColor);
    SetTextColor(CloseBut, dm_.Settings.CurrentTheme.buttonsFontColor);
    dm_.SendCommand(cmd::Encode(cmd::GetGroups{.nickname = dm_.Own.OwnName}));
}

void RoomDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter runs OkClick directly and is not passed to the base class.
        OkClick();
        return;
    }
    ThemedWindow::keyPressEvent(event);
}

}  // namespace tarnix
