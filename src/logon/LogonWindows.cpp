// SPDX-License-Identifier: MIT
#include "logon/LogonWindows.h"

#include <QApplication>
#include <QWidget>

#include "logon/First.h"
#include "logon/New.h"

namespace tarnix {

void LogonWindows::CloseRegistrationWindow() { CloseNewForm(); }

void LogonWindows::CloseLogonWindow() {
    if (FirstForm) FirstForm->close();
}

// Windows are matched by objectName, such as the "FirstForm" and "NewForm" set in their
// constructors. Only the first match is closed, and an empty name closes nothing.
void LogonWindows::CloseWindowNamed(const QString& componentName) {
    if (componentName.isEmpty()) return;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows)
        if (w->objectName() == componentName) {
            w->close();
            return;
        }
}

}  // namespace tarnix
