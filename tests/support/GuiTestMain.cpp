// SPDX-License-Identifier: MIT
// main() of the window tests: one QApplication on the offscreen platform around the tests,
// destroyed before the process ends.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

namespace {

// A session that ends calls QCoreApplication::exit; outside exec() that leaves Qt refusing
// every later event loop of the process, so the waits of the tests after it would return at
// once. One short turn of exec() after each test clears it.
class ClearApplicationExit final : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ClearApplicationExit);
    return RUN_ALL_TESTS();
}
