// SPDX-License-Identifier: MIT
// The history window against the in-memory server: how it is opened, the partner list,
// one history shown and saved as it came, deleting, and the search.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include "contacts/Main.h"
#include "history/History.h"
#include "messages/HtmlView.h"
#include "support/ClientFixture.h"

namespace tarnix::test {
namespace {

// Each test starts logged on as alice; the window it opens is reached through the HistoryForm
// pointer, which the tests read directly.
class HistoryWindowTest : public LoggedOnFixture {
protected:
    void TearDown() override {
        // Deleting a null pointer does nothing, so tests that never open the window tear down the
        // same way; the window goes before the base fixture's teardown runs.
        delete HistoryForm;
        LoggedOnFixture::TearDown();
    }
    // The number of partner rows in the history table, read after each server answer.
    int Rows() const { return HistoryForm->HTable()->rowCount(); }
};

TEST_F(HistoryWindowTest, ServicesShowsAndRefreshesAUsersItemShowsAndAsks) {
    // Opening the window sends one GetHList carrying the own ID and the logged-on nickname.
    session->Hooks().showHistory();
    ASSERT_NE(HistoryForm, nullptr);
    EXPECT_TRUE(HistoryForm->isVisible());
    EXPECT_EQ(HistoryForm->windowTitle(), QStringLiteral("History"));
    const auto lists = TakeSentAs<cmd::GetHList>();
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].userId, dm->Own.OwnId);
    EXPECT_EQ(lists[0].nickname, "alice");

    // Three entries arrive in a single read, so the window must split commands that come joined
    // together; ID 7 comes twice.
    ServerSays(cmd::Encode(cmd::HList{"7", "bob"}) + cmd::Encode(cmd::HList{"9", "carol"}) +
               cmd::Encode(cmd::HList{"7", "bob"}));
    EXPECT_EQ(Rows(), 2);  // a known ID adds no row

    // The main window asks for carol, who is already listed: only GetHist goes out, and her row is
    // not added again.
    MainForm->SendHistory(QStringLiteral("carol"), QStringLiteral("9"));
    const std::vector<Command> sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);  // no refresh
    const auto get = As<cmd::GetHist>(sent[0]);
    EXPECT_EQ(get.userId, "9");
    EXPECT_EQ(get.nickname, "carol");
    EXPECT_EQ(Rows(), 2);
}

TEST_F(HistoryWindowTest, AHistoryIsShownAtItsEndAndSavedByteForByte) {
    session->Hooks().showHistory();
    ServerSays(cmd::Encode(cmd::HList{"17", "Bob"}));
    TakeSent();
    // With one row in the list, Get asks for that row's ID, 17.
    HistoryForm->Get();
    const auto gets = TakeSentAs<cmd::GetHist>();
    ASSERT_EQ(gets.size(), 1u);
    EXPECT_EQ(gets[0].userId, "17");

    std::string html;
    // Two hundred lines are joined by CRLF with no break after the last, and each holds a byte
    // above 0x7F, so any re-encoding on the way to the view or the file would show.
    for (int i = 0; i < 200; ++i)
        html += "<b>Bob</b>: line " + std::to_string(i) + " caf\xE9<br>" + (i < 199 ? "\r\n" : "");
    ServerSays(cmd::Encode(cmd::Hist{"17", "Bob", html}));
    EXPECT_EQ(HistoryForm->Title(), QStringLiteral("Bob(17)"));
    EXPECT_EQ(HistoryForm->HistoryText(), html);
    // One view line for each CRLF-separated line, 200 in all.
    EXPECT_EQ(HistoryForm->ChMemo()->LineCount(), 200);
    QScrollBar* bar = HistoryForm->ChMemo()->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    // A history opens scrolled to its last line.
    EXPECT_EQ(bar->value(), bar->maximum());

    // The dialog proposes the name without a suffix; the answer has none either, so ".htm" is
    // appended before writing.
    const QString chosen = Path(QStringLiteral("History/Bob(17)"));
    dialogs.fileAnswers = {chosen};
    HistoryForm->SaveTo();
    ASSERT_EQ(dialogs.proposedPaths.size(), 1);
    EXPECT_EQ(dialogs.proposedPaths[0], Path(QStringLiteral("History/Bob(17)")));
    EXPECT_EQ(ReadFile(QStringLiteral("History/Bob(17).htm")), html);

    // A name chosen in a folder with a dot gets its suffix all the same; one with a suffix
    // keeps it.
    WriteFile(QStringLiteral(".local/keep"), "");
    // Each SaveTo takes the next answer: the first lies in a folder whose name starts with a dot
    // and still gets ".htm", and the second already ends in ".html" and is kept as chosen.
    dialogs.fileAnswers = {Path(QStringLiteral(".local/Bob")), Path(QStringLiteral("b.html"))};
    HistoryForm->SaveTo();
    HistoryForm->SaveTo();
    EXPECT_EQ(ReadFile(QStringLiteral(".local/Bob.htm")), html);
    EXPECT_EQ(ReadFile(QStringLiteral("b.html")), html);
}

TEST_F(HistoryWindowTest, APeersNicknameProposesAPlainNameInTheHistoryFolder) {
    session->Hooks().showHistory();
    // The peer's nickname is made of path parts; the proposal drops the slashes and dots and keeps
    // "configevil(3)" under History.
    ServerSays(cmd::Encode(cmd::Hist{"3", "../../.config/evil", "x"}));
    // No answer is queued, so the dialog comes back cancelled and only the proposal is checked.
    dialogs.fileAnswers = {};
    HistoryForm->SaveTo();
    ASSERT_EQ(dialogs.proposedPaths.size(), 1);
    EXPECT_EQ(dialogs.proposedPaths[0], Path(QStringLiteral("History/configevil(3)")));
}

TEST_F(HistoryWindowTest, DeleteAsksAndRemovesTheRow) {
    session->Hooks().showHistory();
    HistoryForm->Delete();  // an empty list: nothing asked
    EXPECT_TRUE(dialogs.boxes.isEmpty());
    ServerSays(cmd::Encode(cmd::HList{"7", "bob"}) + cmd::Encode(cmd::HList{"9", "carol"}));
    ServerSays(cmd::Encode(cmd::Hist{"7", "bob", "hello"}));
    TakeSent();
    // One confirmation is used per Delete: the first is declined and the second accepted.
    dialogs.confirmAnswers = {false, true};
    HistoryForm->Delete();
    // The question names the partner of ID 7, whose history is shown.
    EXPECT_EQ(dialogs.LastText(), QStringLiteral("Delete history for bob?"));
    EXPECT_EQ(Rows(), 2);
    EXPECT_TRUE(TakeSent().empty());
    HistoryForm->Delete();
    const auto dels = TakeSentAs<cmd::DelHist>();
    ASSERT_EQ(dels.size(), 1u);
    EXPECT_EQ(dels[0].userId, "7");
    // Accepting sends DelHist for 7, drops bob's row and empties the shown history, which was his.
    EXPECT_EQ(Rows(), 1);
    EXPECT_EQ(HistoryForm->HTable()->item(0, 1)->text(), QStringLiteral("carol"));
    EXPECT_TRUE(HistoryForm->HistoryText().empty());
    EXPECT_EQ(HistoryForm->ChMemo()->PlainText(), QString());
}

TEST_F(HistoryWindowTest, SearchShowsTheHitsAndListsTheirPartners) {
    session->Hooks().showHistory();
    ServerSays(cmd::Encode(cmd::HList{"5", "dave"}));
    TakeSent();
    // Spaces surround the words: the request carries them trimmed and keeps the inner space.
    HistoryForm->SearchBox()->setText(QStringLiteral("  green tea "));
    // Return in the search box starts the same search as Search.
    QTest::keyClick(HistoryForm->SearchBox(), Qt::Key_Return);
    const auto finds = TakeSentAs<cmd::FindHist>();
    ASSERT_EQ(finds.size(), 1u);
    EXPECT_EQ(finds[0].nickname, "alice");
    EXPECT_EQ(finds[0].words, "green tea");
    // Starting a search empties the partner list before any hit comes.
    EXPECT_EQ(Rows(), 0);

    // There are three hits, two of them bob's: each partner gets one row and each hit one view
    // line.
    ServerSays(cmd::Encode(cmd::RFindHist{"7", "bob", "<b>bob</b>: green tea<br>"}) +
               cmd::Encode(cmd::RFindHist{"9", "carol", "<b>alice</b>: tea, green<br>"}) +
               cmd::Encode(cmd::RFindHist{"7", "bob", "<b>bob</b>: more green tea<br>"}));
    EXPECT_EQ(Rows(), 2);
    EXPECT_EQ(HistoryForm->ChMemo()->LineCount(), 3);
    EXPECT_TRUE(HistoryForm->ChMemo()->PlainText().contains(QStringLiteral("more green tea")));

    // Only syntax, no words: nothing is asked.
    HistoryForm->SearchBox()->setText(QStringLiteral("* -"));
    HistoryForm->Search();
    EXPECT_TRUE(TakeSent().empty());
    HistoryForm->SearchBox()->setText(QStringLiteral("zebra"));
    HistoryForm->Search();
    // An answer whose ID is "NO" means no hits: the list stays empty, and the title keeps the
    // searched words.
    ServerSays(cmd::Encode(cmd::RFindHist{.userId = "NO"}));
    EXPECT_EQ(Rows(), 0);
    EXPECT_TRUE(HistoryForm->Title().contains(QStringLiteral("zebra")));
}

}  // namespace
}  // namespace tarnix::test
