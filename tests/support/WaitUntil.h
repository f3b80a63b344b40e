// SPDX-License-Identifier: MIT
// Runs the event loop until a condition holds. The QTRY macros report through QtTest,
// which a GoogleTest program does not look at, so the tests use this with ASSERT_TRUE.
#pragma once

#include <QDeadlineTimer>
#include <QTest>
#include <functional>

namespace tarnix::test {

inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QTest::qWait(5);
    }
    return true;
}

}  // namespace tarnix::test
