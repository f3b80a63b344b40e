// SPDX-License-Identifier: MIT
#include "session/TrayIcon.h"

#include <QMenu>
#include <QSystemTrayIcon>

#include "contacts/Main.h"
#include "logon/First.h"
#include "platform/Dialogs.h"
#include "platform/SystemTray.h"
#include "session/Res.h"

namespace tarnix {
namespace {

// The TrayIcon that ShowTrayMessage uses. Each constructor sets it, and only the destructor of
// that same object clears it.
TrayIcon* current = nullptr;

// A null window is skipped. showNormal also restores a minimized window before it is raised and
// activated.
void ShowOrHide(QWidget* window, bool show) {
    if (!window) return;
    if (show) {
        window->showNormal();
        window->raise();
        window->activateWindow();
    } else {
        window->hide();
    }
}

}  // namespace

TrayIcon::TrayIcon(TDM& dm, bool showIcon) : dm_(dm) {
    current = this;
    // The menu has no parent, so the destructor deletes it.
    menu_ = new QMenu();
    menu_->setObjectName(QStringLiteral("MainPopup"));
    QAction* show = menu_->addAction(QStringLiteral("Show"));
    QAction* hide = menu_->addAction(QStringLiteral("Hide"));
    QAction* exit = menu_->addAction(QStringLiteral("Exit"));
    show->setObjectName(QStringLiteral("Show1"));
    hide->setObjectName(QStringLiteral("Hide1"));
    exit->setObjectName(QStringLiteral("Close1"));
    connect(show, &QAction::triggered, this, [this] { ShowWindows(true); });
    connect(hide, &QAction::triggered, this, [this] { ShowWindows(false); });
    connect(exit, &QAction::triggered, this, [this] {
        // Exit only starts TDM's exit after the user confirms; declining leaves everything
        // running.
        if (dm_.Dlg().Confirm(QStringLiteral("Are you sure you want to exit?"))) dm_.BeginExit();
    });
    // The menu exists either way; the icon only where the desktop has a tray.
    if (!showIcon || !SystemTrayAvailable()) return;
    icon_ = new QSystemTrayIcon(this);
    icon_->setContextMenu(menu_);
    icon_->setToolTip(QStringLiteral("Tarnix Chat ") +
                      QString::fromStdString(dm_.Settings.Version));
    connect(icon_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // Only a plain click shows the windows; other activation reasons are not handled
                // here.
                if (reason == QSystemTrayIcon::Trigger) ShowWindows(true);
            });
    connect(&dm_, &TDM::LinkStateChanged, this, &TrayIcon::SetLinkState);
    // Starts with the off icon until TDM reports a link state.
    SetLinkState(TDM::LinkState::Off);
    icon_->show();
}

TrayIcon::~TrayIcon() {
    if (current == this) current = nullptr;
    delete menu_;
}

void TrayIcon::ShowWindows(bool show) {
    ShowOrHide(MainForm, show);
    ShowOrHide(FirstForm, show);
}

void TrayIcon::SetLinkState(TDM::LinkState state) {
    icon_->setIcon(state == TDM::LinkState::On           ? TResForm::OnIcon()
                   : state == TDM::LinkState::Connecting ? TResForm::ConIcon()
                                                         : TResForm::OffIcon());
}

void ShowTrayMessage(const QString& title, const QString& text, const QIcon& icon) {
    if (!current || !current->Icon() || !current->Icon()->isVisible()) return;
    // The balloon stays up for at most 3000 ms.
    current->Icon()->showMessage(title, text, icon, 3000);
}

}  // namespace tarnix
