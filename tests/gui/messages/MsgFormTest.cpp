// SPDX-License-Identifier: MIT
// The message window offscreen: keys, what goes on the wire, what the view shows, the
// incoming dispatcher, links and the picture queue.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include "contacts/Main.h"
#include "messages/ConversationView.h"
#include "messages/HtmlView.h"
#include "messages/ImageQueue.h"
#include "messages/MessageComposer.h"
#include "messages/Msg.h"
#include "protocol/pub.h"
#include "support/ClientFixture.h"
#include "support/WaitUntil.h"

namespace tarnix::test {
namespace {

// Stands in for the desktop's URL handlers.
class UrlRecorder : public QObject {
    Q_OBJECT

public:
    // Each URL the desktop services hand to this object is kept as a string, in the order the
    // clicks reached it.
    QStringList opened;
    // Q_INVOKABLE lets QDesktopServices call this method by the name "open" given to
    // setUrlHandler; a plain member function would not be found by that name.
    Q_INVOKABLE void open(const QUrl& url) { opened << url.toString(); }
};

// Each test starts logged on, with the session, the data module `dm`, the connection `conn` and
// the sound recorder taken from the fixture; the checks that follow ServerSays rely on the command
// having been handled before ServerSays returns.
class MsgFormTest : public LoggedOnFixture {
protected:
    // The window "Send Message" of the contact list opens.
    TMsgForm* OpenFromContactList(const QString& nick = QStringLiteral("bob")) {
        // EXPECT rather than ASSERT, because ASSERT cannot return from a function that returns a
        // pointer; the `if` then keeps an empty std::function from being called, which would throw
        // std::bad_function_call.
        EXPECT_TRUE(static_cast<bool>(session->Hooks().openMessageWindow));
        if (session->Hooks().openMessageWindow)
            session->Hooks().openMessageWindow(nick, QStringLiteral("7"), true);
        // Opening a second time for the same nick returns the window that is already open (see
        // ContactListWindowStartsAtSizeTwoAndIsRaisedAgain); callers check for nullptr when no
        // window matches.
        return FindMsgFormByPeer(*dm, nick.toStdString());
    }

    // The colour the view paints the first characters of a line in.
    static QColor HeaderColor(TMsgForm* form, int line) {
        // Each line of the view has a document of its own, so the header is the start of that
        // document's first block.
        QTextBlock block = form->ChMemo->LineDocument(line)->firstBlock();
        // The first fragment's foreground colour is the header colour, as long as the line has
        // some text.
        return block.begin().fragment().charFormat().foreground().color();
    }
};

TEST_F(MsgFormTest, EnterAndShiftEnterSendCtrlEnterBreaksTheLine) {
    TMsgForm* form = OpenFromContactList();
    ASSERT_NE(form, nullptr);
    // Keys only reach the input after the window is active and the input has focus.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    form->SendMemo->setFocus();
    QTest::keyClicks(form->SendMemo, QStringLiteral("hi"));
    // Ctrl+Return only adds a line break, which is why the text reads "hi\nthere" before anything
    // is sent.
    QTest::keyClick(form->SendMemo, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClicks(form->SendMemo, QStringLiteral("there"));
    EXPECT_EQ(form->SendMemo->toPlainText(), QStringLiteral("hi\nthere"));
    QTest::keyClick(form->SendMemo, Qt::Key_Return);

    std::vector<cmd::PrivMsg> sent;
    // Sending happens after the key event returns, so the lambda polls: it stores what was taken
    // in `sent` and stops once something went out.
    ASSERT_TRUE(WaitUntil([&] { return !(sent = TakeSentAs<cmd::PrivMsg>()).empty(); }));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].peer, "bob");
    EXPECT_EQ(sent[0].sender, "alice");
    // Opened from the contact list: size 2, bold, black.
    EXPECT_EQ(sent[0].html, "<b><font size=\"2\" color=\"#000000\">hi<br>there</font></b>");
    // The command names this window, so that the server's replies can be routed back to it (see
    // StatusLineFollowsTheServerAndThePeer).
    EXPECT_EQ(sent[0].window, form->ComponentName().toStdString());
    EXPECT_EQ(sent[0].peerId, "7");
    // After a send the input is emptied, and the status line shows text 27 of the language table.
    EXPECT_TRUE(form->SendMemo->toPlainText().isEmpty());
    EXPECT_EQ(form->StatusText(), dm->LangText(27));

    QTest::keyClicks(form->SendMemo, QStringLiteral("again"));
    // Shift with keypad Enter sends as well; KeypadModifier is what marks the key as the keypad
    // one.
    QTest::keyClick(form->SendMemo, Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier);
    ASSERT_TRUE(WaitUntil([&] { return !(sent = TakeSentAs<cmd::PrivMsg>()).empty(); }));
    EXPECT_EQ(sent[0].html, "<b><font size=\"2\" color=\"#000000\">again</font></b>");
    // Each message sent adds the user's own line to the view, so two sends give two lines.
    EXPECT_EQ(form->ViewLines.Size(), 2u);
}

TEST_F(MsgFormTest, NothingIsSentOrLostWhileDisconnectedOrEmpty) {
    TMsgForm* form = OpenFromContactList();
    ASSERT_NE(form, nullptr);
    // This text yields no message: nothing goes out, and the input keeps it so that nothing is
    // lost.
    form->SendMemo->setPlainText(QStringLiteral("<<>>"));
    form->SendButClick();
    EXPECT_TRUE(TakeSentAs<cmd::PrivMsg>().empty());
    EXPECT_EQ(form->SendMemo->toPlainText(), QStringLiteral("<<>>"));

    // With the connection dropped, the typed text stays in the input and no own line is added to
    // the view.
    conn->Drop();
    form->SendMemo->setPlainText(QStringLiteral("kept"));
    form->SendButClick();
    EXPECT_TRUE(TakeSentAs<cmd::PrivMsg>().empty());
    EXPECT_EQ(form->SendMemo->toPlainText(), QStringLiteral("kept"));
    EXPECT_EQ(form->ViewLines.Size(), 0u);
}

TEST_F(MsgFormTest, LongMessageIsCutBeforeLinksAreMade) {
    TMsgForm* form = OpenFromContactList();
    ASSERT_NE(form, nullptr);
    // The cut falls inside the address: the link is made of what is left of it.
    const std::string typed =
        std::string(51190, 'a') + " http://xy" + std::string(60000 - 51200, 'z');
    ASSERT_EQ(typed.size(), 60000u);
    form->SendMemo->setPlainText(QString::fromLatin1(typed));
    form->SendButClick();
    const std::vector<cmd::PrivMsg> sent = TakeSentAs<cmd::PrivMsg>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].html, "<b><font size=\"2\" color=\"#000000\">" + std::string(51190, 'a') +
                                " <a href=\"http://xy\">http://xy</a></font></b>");
}

TEST_F(MsgFormTest, LettersThatAreMarkBytesTravelAsReferencesAndArriveWhole) {
    TMsgForm* form = OpenFromContactList();
    ASSERT_NE(form, nullptr);
    // In the default code page these are the bytes 0xAE and 0xA9.
    QString text = QStringLiteral("a\u00AEb\u00A9c");
    // Together with the five letters before it, that makes 2001 characters, 1996 of them the two
    // mark letters.
    text += QString(998, QChar(0xAE)) + QString(998, QChar(0xA9));
    form->SendMemo->setPlainText(text);
    form->SendButClick();
    std::vector<cmd::PrivMsg> sent = TakeSentAs<cmd::PrivMsg>();
    ASSERT_EQ(sent.size(), 1u);
    // Only the start is checked: each of these letters goes out as a decimal reference and never
    // as its raw byte.
    EXPECT_NE(sent[0].html.find("a&#174;b&#169;c&#174;&#174;"), std::string::npos);

    // Czech in the Central European page, with Russian and the signs it cannot hold.
    form->Composer()->SetCharset(238);
    form->View()->SetCharset(238);
    const QString czech = QString::fromUtf8(
        "P\xC5\x99\xC3\xAD li\xC5\xA1 \xC5\xBEluv \xC5\x9B \xD0\xB6\xD1\x89 \xC2\xA9 \xC2\xAE :)");
    form->SendMemo->setPlainText(czech);
    form->SendButClick();
    sent = TakeSentAs<cmd::PrivMsg>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].window, form->ComponentName().toStdString());
    // Letters the page holds go out as single bytes; Polish, Russian and the two signs go out as
    // references, and the smiley stays as typed.
    EXPECT_EQ(sent[0].html,
              "<b><font size=\"2\" color=\"#000000\">P\xF8\xED li&#353; \x9Eluv &#347; "
              "&#1078;&#1097; &#169; &#174; :)</font></b>");
    // Nothing on the wire can cut the command or lose a letter.
    for (const std::string& wire : conn->SentTexts()) {
        EXPECT_EQ(wire.find('\xAE'), std::string::npos);
        EXPECT_EQ(wire.find('\xA9'), std::string::npos);
    }
    // The own line shows what was typed, the smiley as a picture.
    const QString last = form->ChMemo->LineText(form->ChMemo->LineCount() - 1);
    EXPECT_TRUE(last.endsWith(QStringLiteral(": ") + czech.chopped(2) +
                              QChar(QChar::ObjectReplacementCharacter)))
        << last.toStdString();
}

TEST_F(MsgFormTest, IncomingMessageOpensAFlashingSizeThreeWindowAndIsReceipted) {
    // Both sound files have to exist for the sound recorder to see them played.
    WriteFile(QStringLiteral("Data/Sound/Msg.wav"), "RIFF");
    WriteFile(QStringLiteral("Data/Sound/Call.wav"), "RIFF");
    ServerSays(cmd::Encode(cmd::PrivMsgToClient{"carol", "hello :)", "msg99", "12"}));
    TMsgForm* form = FindMsgFormByPeer(*dm, "carol");
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    // A window opened by an incoming message starts at HTML size 3, while one opened from the
    // contact list starts at 2.
    EXPECT_EQ(form->HtmlSize, 3);
    EXPECT_EQ(form->Composer()->SizeList()->currentText(), QStringLiteral("3"));
    EXPECT_EQ(form->PeerId, "12");
    EXPECT_TRUE(form->Flashing());
    // The window's row in the form table, found by the peer name, records the flashing as "1".
    EXPECT_EQ(dm->Tables.MsgFormTable.GetAt(dm->Tables.MsgFormTable.Find("Name", "carol"), "Flash"),
              "1");
    EXPECT_EQ(form->StatusText(), dm->LangText(30));

    // The receipt quotes the window id that came with the message ("msg99"), not the name of the
    // local window.
    const std::vector<cmd::RRPrivMsg> receipts = TakeSentAs<cmd::RRPrivMsg>();
    ASSERT_EQ(receipts.size(), 1u);
    EXPECT_EQ(receipts[0].peer, "carol");
    EXPECT_EQ(receipts[0].window, "msg99");
    ASSERT_EQ(sound.played.size(), 1u);
    EXPECT_TRUE(sound.played[0].endsWith(QStringLiteral("Msg.wav")));
    // The smiley became a picture; its local copy is used when the program folder has one.
    ASSERT_EQ(form->ViewLines.Size(), 1u);
    // The smiley ":)" in the text was turned into an img tag.
    EXPECT_NE(form->ViewLines.At(0).find("<img src=\"http://localhost/smiles/Smile1.gif\">"),
              std::string::npos);

    // A second message goes to the same window; a buzz in any case rings instead.
    ServerSays(cmd::Encode(cmd::PrivMsgToClient{"carol", "wake up /bUzZ", "msg99", "12"}));
    EXPECT_EQ(FindMsgFormByPeer(*dm, "carol"), form);
    EXPECT_EQ(form->ViewLines.Size(), 2u);
    ASSERT_EQ(sound.played.size(), 2u);
    EXPECT_TRUE(sound.played[1].endsWith(QStringLiteral("Call.wav")));
}

TEST_F(MsgFormTest, InputFontTakesTheFourthLineOfTheFontSettingsUntilASizeIsPicked) {
    // The input's font takes this label size until the user picks a size.
    dm->Settings.Font.labelSize = 11;
    ServerSays(cmd::Encode(cmd::PrivMsgToClient{"carol", "hello", "msg99", "12"}));
    TMsgForm* form = FindMsgFormByPeer(*dm, "carol");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->HtmlSize, 3);
    EXPECT_EQ(form->SendMemo->font().pointSize(), 11);
    // Index 4 of the list gives HTML size 5, and the input font changes to 16 points.
    emit form->Composer()->SizeList()->activated(4);
    EXPECT_EQ(form->HtmlSize, 5);
    EXPECT_EQ(form->SendMemo->font().pointSize(), 16);
}

TEST_F(MsgFormTest, ContactListWindowStartsAtSizeTwoAndIsRaisedAgain) {
    TMsgForm* form = OpenFromContactList();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->HtmlSize, 2);
    EXPECT_EQ(form->Composer()->SizeList()->currentText(), QStringLiteral("2"));
    EXPECT_EQ(form->SendMemo->font().pointSize(), 10);
    EXPECT_FALSE(form->Flashing());
    // Opening again returns the same window, and the table still has a single row for it.
    EXPECT_EQ(OpenFromContactList(), form);
    EXPECT_EQ(dm->Tables.MsgFormTable.RecordCount(), 1u);

    form->close();
    // The window goes away through deferred deletion, so the posted delete events are run before
    // checking that its table row and lookup entry are gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(dm->Tables.MsgFormTable.RecordCount(), 0u);
    EXPECT_EQ(FindMsgFormByPeer(*dm, "bob"), nullptr);
}

TEST_F(MsgFormTest, OwnHeaderIsNavyEveryOtherMaroon) {
    TMsgForm* form = OpenFromContactList();
    ASSERT_NE(form, nullptr);
    form->SendMemo->setPlainText(QStringLiteral("mine"));
    form->SendButClick();
    ServerSays(cmd::Encode(cmd::PrivMsgToClient{"bob", "theirs", "msg5", "7"}));
    form->AddLine("Notification", "note");
    ASSERT_EQ(form->ViewLines.Size(), 3u);
    // The user's own header is navy (#000080) and size 3; the peer's header and the notification
    // added by AddLine are maroon (#800000).
    EXPECT_NE(form->ViewLines.At(0).find("<font size=\"3\" color=\"#000080\"><b>alice ("),
              std::string::npos);
    EXPECT_NE(form->ViewLines.At(1).find("<font size=\"3\" color=\"#800000\"><b>bob ("),
              std::string::npos);
    EXPECT_NE(form->ViewLines.At(2).find("color=\"#800000\"><b>Notification ("), std::string::npos);
    // And the view paints them so, one block per line.
    ASSERT_EQ(form->ChMemo->LineCount(), 3);
    // Each line is a single block in its own document, so HeaderColor reads its first fragment.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(form->ChMemo->LineDocument(i)->blockCount(), 1);
    EXPECT_EQ(HeaderColor(form, 0), QColor(0, 0, 128));
    EXPECT_EQ(HeaderColor(form, 1), QColor(128, 0, 0));
    EXPECT_EQ(HeaderColor(form, 2), QColor(128, 0, 0));
}

TEST_F(MsgFormTest, ANicknameIsShownAsWrittenNeverAsMarkup) {
    // A nick made of tags: if it were parsed as HTML it would underline text and add an image.
    const std::string nick = "<u>x</u><img src=n.gif>";
    ServerSays(cmd::Encode(cmd::PrivMsgToClient{nick, "<i>hi</i>", "msg1", "9"}));
    TMsgForm* form = FindMsgFormByPeer(*dm, nick);
    ASSERT_NE(form, nullptr);
    const QTextBlock line = form->ChMemo->LineDocument(0)->firstBlock();
    // The header shows the nick's characters literally, followed by " (".
    EXPECT_TRUE(line.text().startsWith(QString::fromStdString(nick) + QStringLiteral(" (")))
        << line.text().toStdString();
    // The header is plain bold text; only the message itself is HTML.
    for (auto it = line.begin(); !it.atEnd(); ++it) {
        EXPECT_FALSE(it.fragment().charFormat().isImageFormat());
        if (it.fragment().text() == QStringLiteral("hi")) {
            EXPECT_TRUE(it.fragment().charFormat().fontItalic());
        }
    }
    EXPECT_TRUE(line.text().endsWith(QStringLiteral(": hi")));
}

TEST_F(MsgFormTest, TheThousandAndFirstLineDropsTheOldest) {
    TMsgForm* form = OpenFromContactList();
    ASSERT_NE(form, nullptr);
    // The two oldest lines carry paragraphs of their own, so they take several blocks; the
    // 1001st line drops the oldest from the lines and the view alike.
    const int last = 1001;
    // The loop adds 1002 lines, i from 0 to 1001; the first two hold two paragraphs each.
    for (int i = 0; i <= last; ++i) {
        const std::string n = std::to_string(i);
        form->AddLine("bob", i < 2 ? "<p>para " + n + "</p><p>second</p>" : "line " + n + " end");
        if (i == 999) {
            // After 1000 lines nothing has been dropped yet.
            EXPECT_EQ(form->ChMemo->LineCount(), 1000);
        }
        if (i == 1000) {
            EXPECT_EQ(form->ViewLines.Size(), 1000u);
            EXPECT_EQ(form->ChMemo->LineCount(), 1000);
            EXPECT_TRUE(form->ChMemo->PlainText().contains(QStringLiteral("para 1")));
        }
    }
    EXPECT_EQ(form->ViewLines.Size(), 1000u);
    EXPECT_EQ(form->ChMemo->LineCount(), 1000);
    HtmlView* view = form->ChMemo;
    EXPECT_FALSE(view->PlainText().contains(QStringLiteral("para")));
    EXPECT_TRUE(view->LineText(0).contains(QStringLiteral("line %1 end").arg(last - 999)));
    EXPECT_TRUE(view->LineText(999).contains(QStringLiteral("line %1 end").arg(last)));
    // A reload shows the same lines as the appends did.
    const QString before = view->PlainText();
    // Changing the code page rebuilds the view from the stored lines; it must give the same text
    // as the appends did.
    form->View()->SetCharset(1);
    EXPECT_EQ(view->PlainText(), before);
}

TEST_F(MsgFormTest, StatusLineFollowsTheServerAndThePeer) {
    TMsgForm* form = OpenFromContactList();
    ASSERT_NE(form, nullptr);
    const std::string name = form->ComponentName().toStdString();
    // "OK" for this window's name sets the status to text 28, and the receipt then sets it to text
    // 29.
    ServerSays(cmd::Encode(cmd::RPrivMsg{"bob", "OK", name}));
    EXPECT_EQ(form->StatusText(), dm->LangText(28));
    ServerSays(cmd::Encode(cmd::RRPrivMsg{"bob", name}));
    EXPECT_EQ(form->StatusText(), dm->LangText(29));
    // Replies for windows that are gone change nothing.
    ServerSays(cmd::Encode(cmd::RPrivMsg{"bob", "OK", "msg1"}));
    EXPECT_EQ(form->StatusText(), dm->LangText(29));
}

TEST_F(MsgFormTest, ClickedLinksOpenOnlyForWebAndMail) {
    TMsgForm* form = OpenFromContactList();
    ASSERT_NE(form, nullptr);
    UrlRecorder recorder;
    // A handler is set for every scheme under test, so that nothing clicked reaches the real
    // desktop.
    for (const char* scheme : {"http", "https", "ftp", "mailto", "file", "smb", "javascript"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &recorder, "open");
    for (const char* target :
         {"http://a.b/c", "HTTPS://a.b", "ftp://f.g/x", "mailto:x@y.z", "file:///etc/passwd",
          "smb://host/share", "javascript:alert(1)", "/usr/bin/xterm"})
        form->LinkClicked(target);
    EXPECT_EQ(recorder.opened,
              QStringList({QStringLiteral("http://a.b/c"), QStringLiteral("https://a.b"),
                           QStringLiteral("ftp://f.g/x"), QStringLiteral("mailto:x@y.z")}));
    // The handlers are removed because the recorder lives on the stack; if they were left in
    // place, they would point at a destroyed object in later tests.
    for (const char* scheme : {"http", "https", "ftp", "mailto", "file", "smb", "javascript"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

TEST_F(MsgFormTest, SmileyPanelAppendsTwoDigitCodes) {
    TMsgForm* form = OpenFromContactList();
    ASSERT_NE(form, nullptr);
    form->SendMemo->setPlainText(QStringLiteral("hey "));
    form->Composer()->ToggleSmileyPanel();
    EXPECT_TRUE(form->Composer()->SmileyPanel()->isVisible());
    // A smiley click appends its number as "|" plus two digits (5 gives "|05") and hides the
    // panel, so it has to be opened again before the second click.
    form->Composer()->SmileyClicked(5);
    EXPECT_FALSE(form->Composer()->SmileyPanel()->isVisible());
    form->Composer()->ToggleSmileyPanel();
    form->Composer()->SmileyClicked(16);
    EXPECT_EQ(form->SendMemo->toPlainText(), QStringLiteral("hey |05|16"));
}

TEST_F(MsgFormTest, CodePageFilesSetTheBoxesAndAreWritten) {
    // Both files are written before the message arrives, because the window reads them when it is
    // created.
    WriteFile(QStringLiteral("Data/ChatCharset.dat"), "204\r\n");
    WriteFile(QStringLiteral("Data/SendCharset.dat"), "garbage\r\n");
    ServerSays(cmd::Encode(cmd::PrivMsgToClient{"dave", "hi", "msg3", "4"}));
    TMsgForm* form = FindMsgFormByPeer(*dm, "dave");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->View()->Charset(), 204);
    // The unreadable send file leaves the composer at code page 1.
    EXPECT_EQ(form->Composer()->Charset(), 1);
    // Cyrillic in windows-1251 is shown as such.
    form->AddLine("dave", "\xCF\xF0\xE8\xE2\xE5\xF2");
    EXPECT_TRUE(
        form->ChMemo->LineText(form->ChMemo->LineCount() - 1)
            .contains(QString::fromUtf8("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82")));
    form->Composer()->SetCharset(238);
    form->View()->SetCharset(238);
    // A code page picked in the composer is written back to the send file with a CRLF ending.
    EXPECT_EQ(ReadFile(QStringLiteral("Data/SendCharset.dat")), "238\r\n");
}

// A tiny web host: answers every GET with the given body and counts the requests.
class PictureHost : public QObject {
public:
    explicit PictureHost(QByteArray body, QByteArray type = "image/png") {
        // Listens on any free local port; Port() reports the port that was chosen.
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this, body, type] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                // The socket is the connection's context, so the handler is dropped together with
                // the socket.
                connect(s, &QTcpSocket::readyRead, s, [this, s, body, type] {
                    const QByteArray request = s->readAll();
                    // A request line looks like "GET /path HTTP/1.0"; the second token is the
                    // path, and value() gives an empty array when it is missing.
                    paths << request.split(' ').value(1);
                    // Each request is answered the same way, with Content-Length set to the body
                    // size and the connection closed after the body.
                    s->write("HTTP/1.0 200 OK\r\nContent-Type: " + type +
                             "\r\nContent-Length: " + QByteArray::number(body.size()) +
                             "\r\nConnection: close\r\n\r\n" + body);
                    s->disconnectFromHost();
                });
            }
        });
    }
    quint16 Port() const { return server_.serverPort(); }
    QList<QByteArray> paths;

private:
    QTcpServer server_;
};

QByteArray PngBytes(const QColor& color) {
    // The 5 by 4 size is what WebPicturesAreDownloadedOnceAndCachedUnderASafeName later expects to
    // see in the view.
    QImage image(5, 4, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST_F(MsgFormTest, WebPicturesAreDownloadedOnceAndCachedUnderASafeName) {
    PictureHost host(PngBytes(Qt::red));
    TMsgForm* form = OpenFromContactList();
    ASSERT_NE(form, nullptr);
    const std::string base = "http://127.0.0.1:" + std::to_string(host.Port());
    // The escaped "../" sequences must not lead to a file outside the cache folder.
    form->AddLine("bob", "<img src=\"" + base + "/pics/..%2F..%2Fevil.gif\">");
    form->AddLine("bob", "<img src=\"" + base + "/pics/cat.gif\">");

    // Downloads run in the background, so the test waits until the picture queue has no requests
    // left.
    ASSERT_TRUE(WaitUntil([&] { return form->View()->Images()->Pending() == 0; }));
    // Both addresses were fetched, one request each.
    EXPECT_EQ(host.paths.size(), 2);
    const QString cache = Path(QStringLiteral("WebPages/Images/"));
    EXPECT_TRUE(QFile::exists(cache + QStringLiteral("cat.gif")));
    // Only a plain name inside the cache folder: no way out of it.
    QDir cacheDir(cache);
    for (const QString& name : cacheDir.entryList(QDir::Files))
        EXPECT_FALSE(name.contains(QLatin1Char('/')) || name.startsWith(QLatin1String("..")));
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("evil.gif"))));
    // The fetched image is stored in the line's document under its URL; this is what the view
    // paints.
    const QVariant shown = form->ChMemo->LineDocument(1)->resource(
        QTextDocument::ImageResource, QUrl(QString::fromStdString(base + "/pics/cat.gif")));
    EXPECT_EQ(shown.value<QImage>().size(), QSize(5, 4));

    // A later window finds the picture in the cache without asking the host.
    form->AddLine("bob", "<img src=\"" + base + "/pics/cat.gif\">");
    // Checked at once, without waiting: the picture comes from the cache, so the host gets no
    // third request.
    EXPECT_EQ(host.paths.size(), 2);
}

TEST_F(MsgFormTest, AWebPageInPlaceOfAPictureIsNeitherShownNorKept) {
    PictureHost host("<html>portal</html>", "text/html");
    TMsgForm* form = OpenFromContactList();
    ASSERT_NE(form, nullptr);
    const std::string url = "http://127.0.0.1:" + std::to_string(host.Port()) + "/x/dog.jpg";
    form->AddLine("bob", "<img src=\"" + url + "\">");
    ASSERT_TRUE(WaitUntil([&] { return form->View()->Images()->Pending() == 0; }));
    // The host was asked once, but a reply whose type is text/html is not written to the cache.
    EXPECT_EQ(host.paths.size(), 1);
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("WebPages/Images/dog.jpg"))));
}

}  // namespace
}  // namespace tarnix::test

#include "MsgFormTest.moc"
