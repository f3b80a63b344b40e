// SPDX-License-Identifier: MIT
// The window operations that TDM and the dispatcher call on windows which may or may not
// exist (global references). Each one does nothing when its window is absent.
#pragma once

#include <QString>

namespace tarnix {

class TDM;

// Contact list: create it when missing, show it with the own nickname as caption and the
// administration entry for administrators.
void ShowContactListWindow(TDM& dm);
bool ContactListExists();
// Tray: show and restore, or hide, the contact list when it exists.
void ShowContactListFromTray(bool show);
bool TickerRunning();
void StartTicker(const QString& line);
void StopTicker();

// Registration window (opened from the logon window).
void ShowRegistrationWindow(const QString& caption);
void CloseRegistrationWindow();

// Logon window.
void CloseLogonWindow();
// Shows or hides the logon window (tray menu).
void ShowLogonWindow(bool show);

// A window found by its component name ("msg..." / "chat..."); closes it when it exists.
void CloseWindowNamed(const QString& componentName);

}  // namespace tarnix
