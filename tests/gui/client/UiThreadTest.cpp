// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <thread>

#include "client/UiThread.h"

namespace tarnix::test {
namespace {

// Checks that AssertUiThread returns on the test's own thread and ends the process, with a message
// containing "another thread", when called from another thread.
TEST(UiThreadTest, PassesOnTheUiThreadAndEndsTheProgramFromAnother) {
    AssertUiThread();
    EXPECT_DEATH(std::thread([] { AssertUiThread(); }).join(), "another thread");
}

}  // namespace
}  // namespace tarnix::test
