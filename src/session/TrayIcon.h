// SPDX-License-Identifier: MIT
// The tray icon and its menu MainPopup ("Show", "Hide", "Exit"): the icon follows the
// server connection, a click or "Show" brings the contact list and the logon window back.
// The menu exists even where the desktop has no tray. One per session. UI thread only.
#pragma once

#include <QObject>
#include <QString>

#include "client/Data.h"

class QIcon;
class QMenu;
class QSystemTrayIcon;

namespace tarnix {

class TrayIcon : public QObject {
    Q_OBJECT

public:
    // showIcon false keeps the icon away (tests); the menu stays.
    TrayIcon(TDM& dm, bool showIcon);
    ~TrayIcon() override;

    QMenu* Menu() const { return menu_; }
    // Null where there is no icon.
    QSystemTrayIcon* Icon() const { return icon_; }

private:
    void ShowWindows(bool show);
    void SetLinkState(TDM::LinkState state);

    TDM& dm_;
    QMenu* menu_ = nullptr;
    QSystemTrayIcon* icon_ = nullptr;
};

// A balloon from the session's tray icon when it is shown; nothing otherwise.
void ShowTrayMessage(const QString& title, const QString& text, const QIcon& icon);

}  // namespace tarnix
