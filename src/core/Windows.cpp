// SPDX-License-Identifier: MIT
#include "core/Windows.h"

#include <QApplication>
#include <QWidget>

#include "core/Data.h"
#include "core/First.h"

#if TARNIX_HAVE_CONTACT_WINDOWS
#include "contacts/Main.h"
#include "contacts/New.h"
#endif

namespace tarnix {

#if TARNIX_HAVE_CONTACT_WINDOWS

void ShowContactListWindow(TDM& dm) {
    // The pointer from new is not kept; the lines after it use MainForm, so the constructor must
    // set it.
    if (!MainForm) new TMainForm();
    // Recomputed on every call, so a later logon with a different own type updates the
    // administration entry.
    MainForm->SetAdminsPackVisible(dm.OwnType == "3");
    MainForm->show();
    MainForm->setWindowTitle(dm.ToDisplay(dm.OwnName));
}

bool ContactListExists() { return MainForm != nullptr; }

// Hiding keeps the window alive, so ContactListExists stays true while it is in the tray.
void ShowContactListFromTray(bool show) {
    if (!MainForm) return;
    if (show) {
        MainForm->showNormal();
        MainForm->raise();
        MainForm->activateWindow();
    } else {
        MainForm->hide();
    }
}

// false when no contact list window exists.
bool TickerRunning() { return MainForm && MainForm->TickerRunning(); }

void StartTicker(const QString& line) {
    if (MainForm) MainForm->StartTicker(line);
}

void StopTicker() {
    if (MainForm) MainForm->StopTicker();
}

void ShowRegistrationWindow(const QString& caption) {
    // The registration form is opened for FirstForm; a null result leaves the caption unset.
    TNewForm* form = ShowNewForm(FirstForm);
    if (form) form->setWindowTitle(caption);
}

void CloseRegistrationWindow() { CloseNewForm(); }

#else

// Plain stand-in until the contact list window is part of the build: a window that shows
// the own nickname, so a logon still has somewhere to go.
namespace {
// WA_DeleteOnClose deletes this widget when the user closes it, and the destroyed connection sets
// the pointer back to null so the next logon creates a new one.
QWidget* contactList = nullptr;
}

void ShowContactListWindow(TDM& dm) {
    if (!contactList) {
        contactList = new QWidget();
        contactList->setObjectName(QStringLiteral("MainForm"));
        contactList->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(contactList, &QObject::destroyed, [] { contactList = nullptr; });
    }
    contactList->show();
    contactList->setWindowTitle(dm.ToDisplay(dm.OwnName));
}

bool ContactListExists() { return contactList != nullptr; }

void ShowContactListFromTray(bool show) {
    if (contactList) contactList->setVisible(show);
}

bool TickerRunning() { return false; }
void StartTicker(const QString&) {}
void StopTicker() {}
void ShowRegistrationWindow(const QString&) {}
void CloseRegistrationWindow() {}

#endif

void CloseLogonWindow() {
    if (FirstForm) FirstForm->close();
}

// Does nothing when no logon window exists; showing restores it from minimized before raising it.
void ShowLogonWindow(bool show) {
    if (!FirstForm) return;
    if (show) {
        FirstForm->showNormal();
        FirstForm->raise();
        FirstForm->activateWindow();
    } else {
        FirstForm->hide();
    }
}

// Closes only the first top-level widget whose object name matches. An empty name returns at once,
// so unnamed widgets are never closed here.
void CloseWindowNamed(const QString& componentName) {
    if (componentName.isEmpty()) return;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows)
        if (w->objectName() == componentName) {
            w->close();
            return;
        }
}

}  // namespace tarnix
