// SPDX-License-Identifier: MIT
#include "client/UiThread.h"

#include <QCoreApplication>
#include <QThread>

namespace tarnix {

void AssertUiThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    // A null app (before the application object exists) skips the check. Any thread other than the
    // app's thread aborts.
    if (app && QThread::currentThread() != app->thread())
        qFatal("TarnixChat: a UI-thread-only object was used from another thread");
}

}  // namespace tarnix
