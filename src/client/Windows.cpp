// SPDX-License-Identifier: MIT
#include "client/Windows.h"

#include <QApplication>
#include <QWidget>

#include "contacts/Main.h"
#include "logon/New.h"
#include "client/Data.h"
#include "logon/First.h"

namespace tarnix {

void ShowContactListWindow(TDM& dm) {
    // The pointer returned by new is not kept. MainForm is read right after, so construction must
    // set it.
    if (!MainForm) new TMainForm();
    MainForm->SetAdminsPackVisible(dm.OwnType == "3");
    MainForm->show();
    MainForm->setWindowTitle(dm.ToDisplay(dm.OwnName));
}

bool ContactListExists() { return MainForm != nullptr; }

void ShowContactListFromTray(bool show) {
    if (!MainForm) return;
    if (show) {
        // showNormal restores a minimized window first, so that raise and activateWindow act on a
        // visible window.
        MainForm->showNormal();
        MainForm->raise();
        MainForm->activateWindow();
    } else {
        MainForm->hide();
    }
}

bool TickerRunning() { return MainForm && MainForm->TickerRunning(); }

void StartTicker(const QString& line) {
    if (MainForm) MainForm->StartTicker(line);
}

void StopTicker() {
    if (MainForm) MainForm->StopTicker();
}

void ShowRegistrationWindow(const QString& caption) {
    // FirstForm may be null here. The caption is set only when ShowNewForm returns a form.
    TNewForm* form = ShowNewForm(FirstForm);
    if (form) form->setWindowTitle(caption);
}

void CloseRegistrationWindow() { CloseNewForm(); }

void CloseLogonWindow() {
    if (FirstForm) FirstForm->close();
}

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

void CloseWindowNamed(const QString& componentName) {
    // An empty name returns at once, so it never matches top-level widgets that have no object
    // name.
    if (componentName.isEmpty()) return;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows)
        if (w->objectName() == componentName) {
            // Only the first top-level widget with this name is closed; the return stops the
            // search there.
            w->close();
            return;
        }
}

}  // namespace tarnix
