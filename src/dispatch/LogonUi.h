// SPDX-License-Identifier: MIT
// What the logon handlers do to windows. Implemented on the windows side; a session without
// windows gets a stand-in that does nothing. UI thread only.
#pragma once

#include <QString>

namespace tarnix {

class LogonUi {
public:
    virtual ~LogonUi() = default;

    // Each does nothing when its window is not open.
    virtual void CloseRegistrationWindow() = 0;
    virtual void CloseLogonWindow() = 0;
    // The window of a component name ("chat..."), when it exists.
    virtual void CloseWindowNamed(const QString& componentName) = 0;
};

}  // namespace tarnix
