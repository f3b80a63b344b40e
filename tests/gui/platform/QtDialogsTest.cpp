// SPDX-License-Identifier: MIT
// The message boxes show what they are given as plain text: a server message or a
// nickname with markup in it is shown as written.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <functional>

#include "platform/QtDialogs.h"

namespace tarnix::test {
namespace {

struct Shown {
    Qt::TextFormat format = Qt::AutoText;
    QString text;
    bool seen = false;
};

// Runs open, which opens a modal box, and records the box while it is open, then answers it
// with answer.
Shown WhileOpen(const std::function<void()>& open, QMessageBox::StandardButton answer) {
    Shown shown;
    std::function<void()> look = [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(10, look);
            return;
        }
        shown = {box->textFormat(), box->text(), true};
        box->button(answer)->click();
    };
    QTimer::singleShot(0, look);
    open();
    return shown;
}

TEST(QtDialogsTest, BoxesShowPeerTextAsPlainText) {
    QtDialogs dialogs;
    const QString text = QStringLiteral("<img src=x> & <b>bob</b>");
    const struct {
        const char* box;
        std::function<void()> open;
        QMessageBox::StandardButton answer;
    } cases[] = {
        {"information", [&] { dialogs.Information(text); }, QMessageBox::Ok},
        {"error", [&] { dialogs.Error(text); }, QMessageBox::Ok},
        {"confirm", [&] { dialogs.Confirm(text); }, QMessageBox::No},
    };
    for (const auto& c : cases) {
        const Shown shown = WhileOpen(c.open, c.answer);
        ASSERT_TRUE(shown.seen) << c.box;
        EXPECT_EQ(shown.format, Qt::PlainText) << c.box;
        EXPECT_EQ(shown.text, text) << c.box;
    }
    bool yes = false;
    WhileOpen([&] { yes = dialogs.Confirm(text); }, QMessageBox::Yes);
    EXPECT_TRUE(yes);
}

}  // namespace
}  // namespace tarnix::test
