// SPDX-License-Identifier: MIT
// The composer on its own, as a room window would hold it: its keys through the widgets,
// and the style and text that Submitted hands to the owner.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "messages/MessageComposer.h"

namespace tarnix::test {
namespace {

class MessageComposerTest : public ::testing::Test {
protected:
    // A window holding the composer under a line edit that can take the focus away.
    MessageComposer* Make(MessageComposer::FontSizes sizes = MessageComposer::MessageFontSizes) {
        MessageComposer::Options options;
        options.programDir = dir.path() + QLatin1Char('/');
        options.codePageFile = dir.path() + QStringLiteral("/SendCharset.dat");
        options.fontSizes = sizes;
        auto* layout = new QVBoxLayout(&host);
        other = new QLineEdit(&host);
        layout->addWidget(other);
        auto* composer = new MessageComposer(options, &host);
        layout->addWidget(composer);
        host.show();
        host.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&host));
        return composer;
    }

    static std::string SubmittedText(const QSignalSpy& spy, int i) {
        return spy[i][0].value<std::string>();
    }

    QTemporaryDir dir;
    QWidget host;
    QLineEdit* other = nullptr;
};

TEST_F(MessageComposerTest, EnterSubmitsLaterAltSAtOnceCtrlEnterOnlyBreaksTheLine) {
    MessageComposer* composer = Make();
    QPlainTextEdit* input = composer->Input();
    QSignalSpy submitted(composer, &MessageComposer::Submitted);
    input->setFocus();
    QTest::keyClicks(input, QStringLiteral("hi"));
    QTest::keyClick(input, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClicks(input, QStringLiteral("there"));
    EXPECT_EQ(submitted.size(), 0);

    // The caret goes to the end first, so the text is sent whole.
    input->moveCursor(QTextCursor::Start);
    QTest::keyClick(input, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(submitted.size(), 0);
    ASSERT_TRUE(submitted.wait(2000));
    EXPECT_EQ(SubmittedText(submitted, 0), "hi\r\nthere");
    // The input is the owner's to clear once the text went out.
    EXPECT_EQ(input->toPlainText(), QStringLiteral("hi\nthere"));

    QTest::keyClick(input, Qt::Key_S, Qt::AltModifier);
    ASSERT_EQ(submitted.size(), 2);
    EXPECT_EQ(SubmittedText(submitted, 1), "hi\r\nthere");
}

TEST_F(MessageComposerTest, CharactersTypedElsewhereGoToTheEndOfTheInput) {
    MessageComposer* composer = Make();
    composer->Input()->setPlainText(QStringLiteral("ab"));
    composer->Input()->moveCursor(QTextCursor::Start);
    other->setFocus();
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier, QStringLiteral("c"));
    EXPECT_TRUE(composer->HandleKey(&typed, false));
    EXPECT_EQ(composer->Input()->toPlainText(), QStringLiteral("abc"));
    EXPECT_TRUE(composer->Input()->hasFocus());

    // Shortcuts and line feeds are not text; typing in the input itself is the input's.
    other->setFocus();
    QKeyEvent shortcut(QEvent::KeyPress, Qt::Key_D, Qt::ControlModifier, QStringLiteral("\x04"));
    QKeyEvent lineFeed(QEvent::KeyPress, Qt::Key_J, Qt::NoModifier, QStringLiteral("\n"));
    EXPECT_FALSE(composer->HandleKey(&shortcut, false));
    EXPECT_FALSE(composer->HandleKey(&lineFeed, false));
    EXPECT_FALSE(composer->HandleKey(&typed, true));
    EXPECT_EQ(composer->Input()->toPlainText(), QStringLiteral("abc"));
}

TEST_F(MessageComposerTest, TheBarSetsTheStyleSubmittedCarriesInTheOwnersSizesAndCodePage) {
    QFile file(dir.path() + QStringLiteral("/SendCharset.dat"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("204\r\n");
    file.close();
    MessageComposer* composer = Make({6, 8, 10, 14, 16, 18, 24});
    composer->LoadCharset();
    EXPECT_EQ(composer->Charset(), 204);

    // Set by the owner, the size leaves the input's font alone; picked by the user, it sets it.
    const int given = composer->Input()->font().pointSize();
    composer->SetHtmlSize(2);
    EXPECT_EQ(composer->Input()->font().pointSize(), given);
    emit composer->SizeList()->activated(0);
    EXPECT_EQ(composer->Input()->font().pointSize(), 6);
    EXPECT_EQ(composer->SizeList()->currentText(), QStringLiteral("1"));
    QTest::mouseClick(composer->BoldButton(), Qt::LeftButton);
    QTest::mouseClick(composer->ItalicButton(), Qt::LeftButton);
    QTest::mouseClick(composer->findChild<QToolButton*>(QStringLiteral("Color9")), Qt::LeftButton);
    EXPECT_FALSE(composer->Input()->font().bold());
    EXPECT_TRUE(composer->Input()->font().italic());

    QSignalSpy submitted(composer, &MessageComposer::Submitted);
    composer->Input()->setPlainText(
        QString::fromUtf8("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"));
    composer->Submit();
    ASSERT_EQ(submitted.size(), 1);
    EXPECT_EQ(SubmittedText(submitted, 0), "\xCF\xF0\xE8\xE2\xE5\xF2");
    const auto style = submitted[0][1].value<OutgoingStyle>();
    EXPECT_EQ(FormatOutgoing("x", style), "<i><font size=\"1\" color=\"#FF0000\">x</font></i>");
}

}  // namespace
}  // namespace tarnix::test
