// SPDX-License-Identifier: MIT
#include "platform/SystemTray.h"

#include <QSystemTrayIcon>

namespace tarnix {
namespace {

// The override lives in a function-local static built on first use; while it is empty each call
// asks Qt afresh.
std::optional<bool>& Forced() {
    static std::optional<bool> forced;
    return forced;
}

}  // namespace

bool SystemTrayAvailable() {
    return Forced() ? *Forced() : QSystemTrayIcon::isSystemTrayAvailable();
}

void SetSystemTrayAvailable(std::optional<bool> available) { Forced() = available; }

}  // namespace tarnix
