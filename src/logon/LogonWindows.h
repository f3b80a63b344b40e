// SPDX-License-Identifier: MIT
// The logon and registration windows behind the handlers' LogonUi. UI thread only.
#pragma once

#include "dispatch/LogonUi.h"

namespace tarnix {

class LogonWindows final : public LogonUi {
public:
    void CloseRegistrationWindow() override;
    void CloseLogonWindow() override;
    void CloseWindowNamed(const QString& componentName) override;
};

}  // namespace tarnix
