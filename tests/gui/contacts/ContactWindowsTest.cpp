// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTreeView>

#include "contacts/Add.h"
#include "contacts/ContactDelegate.h"
#include "contacts/ContactTreeModel.h"
#include "contacts/InfoTicker.h"
#include "contacts/Main.h"
#include "logon/New.h"
#include "platform/SystemTray.h"
#include "protocol/pub.h"
#include "storage/TableFile.h"
#include "support/ClientFixture.h"
#include "theme/SkinLibrary.h"

namespace tarnix::test {
namespace {

// Returns the first action whose text matches exactly, or nullptr when none does.
QAction* ActionNamed(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
        if (a->text() == text) return a;
    return nullptr;
}

class ContactWindowsTest : public ClientFixture {
protected:
    // The base fixture is set up first, then PrepareFolder runs.
    void SetUp() override {
        ClientFixture::SetUp();
        PrepareFolder();
    }
    void TearDown() override {
        ClientFixture::TearDown();
        // Puts tray availability back to its unforced state after the base teardown, so a value
        // forced by one test does not carry into the next.
        SetSystemTrayAvailable(std::nullopt);
    }
    // Starts the client and logs on as "alice". It then drains everything sent so far, so a later
    // TakeSent sees only the commands the test itself caused.
    void StartLoggedOn() {
        Start();
        LogOn("alice");
        ASSERT_NE(MainForm, nullptr);
        TakeSent();
    }
    QRect RowRect(const QString& group, const QString& nick) {
        QTreeView* tree = MainForm->Tree();
        // The rectangle is in the tree viewport's coordinates, which is where ReleaseOn clicks.
        return tree->visualRect(dm->ContactTree().UserIndex(group, nick));
    }
    void ReleaseOn(const QRect& r, Qt::MouseButton button) {
        QTest::mouseClick(MainForm->Tree()->viewport(), button, {}, r.center());
    }
    // Every generated online user gets the same country, sex and age, and the user id "id-<nick>",
    // so tests can predict the ids they check.
    std::string OnLine(const std::string& nick, const std::string& color = "0") {
        return cmd::Encode(cmd::OnLine{.nickname = nick,
                                       .country = "840",
                                       .sex = "M",
                                       .age = "30",
                                       .color = color,
                                       .userId = "id-" + nick});
    }
};

TEST_F(ContactWindowsTest, GroupHeadersCountTablesAndRowsDrawByContactAndColour) {
    StartLoggedOn();
    // One server input carries several commands: bob and carl come online as non-contacts (carl
    // with colour 255), dina comes online as a contact, and emil is an offline contact.
    ServerSays(
        OnLine("bob") + OnLine("carl", "255") +
        cmd::Encode(cmd::CLOnLine{{"dina", "840", "F", "22", "", "", "", "", "0", "id-dina"}}) +
        cmd::Encode(cmd::CLOffLine{"emil", "id-emil"}));
    ContactTreeModel& model = dm->ContactTree();
    const QModelIndex online = model.GroupIndex(ContactTreeModel::Group::Online);
    const ContactDelegate delegate(*dm);
    // The own user counts as well.
    EXPECT_EQ(delegate.GroupText(online), "4  " + dm->LangText(74) + " ");
    EXPECT_EQ(delegate.GroupText(model.GroupIndex(ContactTreeModel::Group::Offline)),
              "1  " + dm->LangText(99) + " ");

    const Theme& t = SkinLibrary::Instance().CurrentTheme();
    struct Case {
        QString group, nick;
        bool bold;
        QColor color;
    };
    // Bold marks a row in the contact list: alice, dina and emil are, bob and carl are not. A
    // non-zero colour such as carl's 255 overrides the theme colour and is expected as QColor(255,
    // 0, 0).
    const Case cases[] = {
        {"AIM", "alice", true, QColor(255, 0, 0)},  // the logon reply gives the own colour
        {"AIM", "bob", false, ToQColor(t.onlineColor)},
        {"AIM", "carl", false, QColor(255, 0, 0)},  // own colour, contact or not
        {"AIM", "dina", true, ToQColor(t.onlineColor)},
        {"PIM", "emil", true, ToQColor(t.offlineColor)},
    };
    for (const Case& c : cases) {
        const QModelIndex idx = model.UserIndex(c.group, c.nick);
        ASSERT_TRUE(idx.isValid()) << c.nick.toStdString();
        EXPECT_EQ(ContactDelegate::NameBold(idx), c.bold) << c.nick.toStdString();
        EXPECT_EQ(ContactDelegate::NameColor(idx), c.color) << c.nick.toStdString();
        EXPECT_TRUE(delegate.UserInTable(idx));
    }
    // Painting the whole tree must not trip over any row.
    EXPECT_FALSE(MainForm->grab().isNull());
}

TEST_F(ContactWindowsTest, OnlineMenuOffersAddOrDeleteAndSendsForTheSelectedUser) {
    StartLoggedOn();
    ServerSays(OnLine("bob") +
               cmd::Encode(cmd::CLOnLine{{"dina", "", "", "", "", "", "", "", "0", "id-dina"}}));
    MainForm->show();
    QApplication::processEvents();

    // A left click selects bob's row, and the form reports both his name and the user id taken
    // from his OnLine command.
    ReleaseOn(RowRect("AIM", "bob"), Qt::LeftButton);
    EXPECT_EQ(MainForm->SelectedOnlineName(), "bob");
    EXPECT_EQ(MainForm->SelectedOnlineId(), "id-bob");
    // The same menu object is reused. Each later click on a row updates which of its actions are
    // visible.
    QMenu* menu = MainForm->OnPopup();
    EXPECT_TRUE(ActionNamed(menu, "Add User")->isVisible());
    EXPECT_FALSE(ActionNamed(menu, "Delete User")->isVisible());
    EXPECT_FALSE(ActionNamed(menu, "Invite")->isVisible());  // no room window open
    // The first action is the title entry, carrying the selected nickname.
    EXPECT_EQ(menu->actions().first()->text(), "bob");
    ActionNamed(menu, "Add User")->trigger();
    ActionNamed(menu, "User Info")->trigger();
    ActionNamed(menu, "History")->trigger();

    // Selecting the contact dina swaps the offer: Add is hidden and Delete is shown.
    ReleaseOn(RowRect("AIM", "dina"), Qt::LeftButton);
    EXPECT_FALSE(ActionNamed(menu, "Add User")->isVisible());
    EXPECT_TRUE(ActionNamed(menu, "Delete User")->isVisible());
    ActionNamed(menu, "Delete User")->trigger();

    // The transmissions expected are AddCList, GetInfo with GetPhoto together, GetHist, then
    // DelCList. So the third from last is the combined one holding GetPhoto.
    const std::vector<std::string> texts = conn->SentTexts();
    const std::vector<Command> sent = TakeSent();
    ASSERT_EQ(sent.size(), 5u);
    const auto add = As<cmd::AddCList>(sent[0]);
    EXPECT_EQ(add.ownName, "alice");
    EXPECT_EQ(add.nickname, "bob");
    EXPECT_EQ(As<cmd::GetInfo>(sent[1]).nickname, "bob");
    EXPECT_EQ(As<cmd::GetPhoto>(sent[2]).nickname, "bob");
    // GetInfo and GetPhoto travel in one transmission.
    EXPECT_NE(texts[texts.size() - 3].find("GetPhoto"), std::string::npos);
    const auto hist = As<cmd::GetHist>(sent[3]);
    EXPECT_EQ(hist.userId, "id-bob");
    EXPECT_EQ(hist.nickname, "bob");
    const auto del = As<cmd::DelCList>(sent[4]);
    EXPECT_EQ(del.ownName, "alice");
    EXPECT_EQ(del.nickname, "dina");

    // Invite needs an open room window and is never offered on the own row.
    QWidget room;
    // The widget's object name matches the first value of the ChatFormTable row added next, which
    // is what this scenario treats as an open room window.
    room.setObjectName("chat4242");
    room.show();
    dm->Tables.ChatFormTable.AppendValues({"chat4242", "lobby", "0"});
    // Clicking bob again makes the menu re-check room windows, so Invite now appears for him.
    ReleaseOn(RowRect("AIM", "bob"), Qt::LeftButton);
    EXPECT_TRUE(ActionNamed(menu, "Invite")->isVisible());
    ReleaseOn(RowRect("AIM", "alice"), Qt::LeftButton);
    EXPECT_FALSE(ActionNamed(menu, "Invite")->isVisible());

    // Nothing goes out while the connection is down.
    conn->Drop();
    // Called directly after the drop, the send is expected to produce nothing at all.
    MainForm->SendAddUser("bob");
    EXPECT_TRUE(TakeSent().empty());
}

// A "&" in a nickname is part of the name, not a shortcut mark of the menu title.
TEST_F(ContactWindowsTest, MenuTitleShowsANicknameWithAmpersandAsWritten) {
    StartLoggedOn();
    ServerSays(OnLine("b&b"));
    MainForm->show();
    QApplication::processEvents();
    ReleaseOn(RowRect("AIM", "b&b"), Qt::LeftButton);
    // QAction::iconText() drops a single "&" as a mnemonic mark and turns "&&" into "&". So "b&b"
    // only comes back if the title was written with its ampersand doubled.
    EXPECT_EQ(MainForm->OnPopup()->actions().first()->iconText(), "b&b");
}

TEST_F(ContactWindowsTest, OfflineMenuAndOnlineActionInstallsASoundOnce) {
    StartLoggedOn();
    ServerSays(cmd::Encode(cmd::CLOffLine{"emil", "id-emil"}));
    MainForm->show();
    QApplication::processEvents();
    ReleaseOn(RowRect("PIM", "emil"), Qt::LeftButton);
    EXPECT_EQ(MainForm->SelectedOfflineName(), "emil");
    EXPECT_EQ(MainForm->SelectedOfflineId(), "id-emil");
    // Selecting an offline row clears the online selection.
    EXPECT_TRUE(MainForm->SelectedOnlineName().isEmpty());

    // Answers for the file dialog, handed out in order.
    dialogs.fileAnswers = {Path("sounds/ring.wav"), Path("other/bell.wav")};
    ActionNamed(MainForm->OffPopup(), "Online Action")->trigger();
    // The message names only the file name of the chosen sound, not its folder.
    EXPECT_EQ(dialogs.LastText(), "For user emil sound action ring.wav installed.");
    MemTable saved;
    // The action is written to Data/Actions.dat at once. The file is read back from disk to prove
    // it.
    ASSERT_TRUE(LoadTableFile(saved, Path("Data/Actions.dat").toStdString()));
    ASSERT_EQ(saved.RecordCount(), 1u);
    EXPECT_EQ(saved.GetAt(0, "UserName"), "emil");
    EXPECT_EQ(saved.GetAt(0, "Using"), "1");

    ActionNamed(MainForm->OffPopup(), "Online Action")->trigger();
    // A second install for the same user is refused by naming the file already set, and the action
    // table keeps one record.
    EXPECT_EQ(dialogs.LastText(), "User emil already have action file ring.wav");
    EXPECT_EQ(dm->Tables.ActionTable.RecordCount(), 1u);
}

// The close button: with a tray a "no" hides the list there and two "yes" exit; without one
// the list stays on a "no" and one "yes" exits.
TEST_F(ContactWindowsTest, CloseButtonAsksBeforeExitAndHidesToATrayOnlyWhereThereIsOne) {
    // With a tray, the first question is whether to close; a "no" hides the window to the tray,
    // and a "yes" leads on to the exit question. Without a tray, only the exit question is asked.
    const QString close = QStringLiteral("Close program?");
    const QString exit = QStringLiteral("Are you sure you want to exit?");
    const struct {
        bool tray;
        QStringList askedOnNo;
        QList<bool> exitAnswers;
        QStringList askedOnExit;
    } cases[] = {
        {true, {close}, {true, true}, {close, exit}},
        {false, {exit}, {true}, {exit}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tray ? "tray" : "no tray");
        SetSystemTrayAvailable(c.tray);
        StartLoggedOn();
        MainForm->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(MainForm));
        const QPoint button = MainForm->TitleButtonRect(ThemedWindow::CloseButton).center();

        // Cleared before each click, so Texts() holds only the questions that click raised.
        dialogs.Clear();
        dialogs.confirmAnswers = {false};
        QTest::mouseClick(MainForm, Qt::LeftButton, {}, button);
        EXPECT_EQ(MainForm->isVisible(), !c.tray);
        EXPECT_EQ(dialogs.Texts(), c.askedOnNo);
        // Declining never starts CloseTimer. Only a confirmed exit does, so the exit itself
        // happens later from the timer.
        EXPECT_FALSE(dm->CloseTimer.isActive());

        MainForm->show();
        dialogs.Clear();
        dialogs.confirmAnswers = c.exitAnswers;
        QTest::mouseClick(MainForm, Qt::LeftButton, {}, button);
        EXPECT_EQ(dialogs.Texts(), c.askedOnExit);
        EXPECT_TRUE(dm->CloseTimer.isActive());
        // Stops the client so the next case starts again from StartLoggedOn.
        Stop();
    }
}

TEST_F(ContactWindowsTest, MinimiseHidesToTheTrayOnlyWhereThereIsOne) {
    for (const bool tray : {true, false}) {
        SCOPED_TRACE(tray ? "tray" : "no tray");
        SetSystemTrayAvailable(tray);
        StartLoggedOn();
        MainForm->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(MainForm));
        QTest::mouseClick(MainForm, Qt::LeftButton, {},
                          MainForm->TitleButtonRect(ThemedWindow::MinButton).center());
        // Without a tray a hidden list could never come back: it is minimised instead.
        EXPECT_EQ(MainForm->isVisible(), !tray);
        EXPECT_EQ(MainForm->isMinimized(), !tray);
        Stop();
    }
}

TEST_F(ContactWindowsTest, PositionFileIsReadOnFirstShowAndWrittenOnClose) {
    // A negative left from an earlier run puts the window at the right edge of the work area.
    WriteFile("position.dat", std::string("\xE6\x00\x20\x01\xFF\xFF\x28\x00", 8));
    StartLoggedOn();
    MainForm->show();
    QApplication::processEvents();
    const QRect avail = MainForm->screen()->availableGeometry();
    EXPECT_EQ(MainForm->size(), QSize(230, 288));
    // With a negative left, the window is flush with the right edge. For a work area from 0 to
    // 1919 wide, right() is 1919, giving x = 1920 - 230 = 1690.
    EXPECT_EQ(MainForm->x(), avail.right() + 1 - 230);
    EXPECT_EQ(MainForm->y(), 40);
    // First show also registers Ctrl+F12 for the favorites window.
    ASSERT_FALSE(hotkeys.empty());
    EXPECT_EQ(hotkeys.back().id, 1);
    EXPECT_EQ(hotkeys.back().key, 0x7B);
    EXPECT_EQ(hotkeys.back().modifiers, GlobalHotkey::Control);

    // Changing the geometry before close() means the file written on close must differ from the
    // one read at start.
    MainForm->setGeometry(12, 34, 240, 300);
    MainForm->close();
    QApplication::processEvents();
    EXPECT_EQ(ReadFile("position.dat"), std::string("\xF0\x00\x2C\x01\x0C\x00\x22\x00", 8));
}

TEST_F(ContactWindowsTest, GroupsKeepTheirOpenOrClosedStateThroughABurst) {
    StartLoggedOn();
    ServerSays(cmd::Encode(cmd::CLOffLine{"emil", "id-emil"}));
    MainForm->show();
    QApplication::processEvents();
    ContactTreeModel& model = dm->ContactTree();
    QTreeView* tree = MainForm->Tree();
    const QModelIndex offline = model.GroupIndex(ContactTreeModel::Group::Offline);
    // The offline group starts expanded, and clicking its header row collapses it.
    ASSERT_TRUE(tree->isExpanded(offline));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(offline).center());
    EXPECT_FALSE(tree->isExpanded(offline));

    // Presence changes reach the view as one reset per burst; the groups stay as they were and
    // the selected row stays selected.
    ServerSays(OnLine("bob"));
    tree->setCurrentIndex(model.UserIndex("AIM", "bob"));
    QApplication::processEvents();
    std::string burst;
    for (int i = 0; i < 40; ++i) burst += OnLine("user" + std::to_string(i));
    ServerSays(burst);
    QApplication::processEvents();
    // 42 is alice, bob and the 40 users of the burst.
    EXPECT_EQ(model.UserCount(ContactTreeModel::Group::Online), 42);
    EXPECT_EQ(tree->currentIndex(), model.UserIndex("AIM", "bob"));
    EXPECT_TRUE(tree->isExpanded(model.GroupIndex(ContactTreeModel::Group::Online)));
    EXPECT_FALSE(tree->isExpanded(model.GroupIndex(ContactTreeModel::Group::Offline)));
    // A second click on the same header expands it again, showing the header still toggles after
    // the reset.
    QTest::mouseClick(
        tree->viewport(), Qt::LeftButton, {},
        tree->visualRect(model.GroupIndex(ContactTreeModel::Group::Offline)).center());
    EXPECT_TRUE(tree->isExpanded(model.GroupIndex(ContactTreeModel::Group::Offline)));
}

TEST_F(ContactWindowsTest, TickerWalksTheInfoLinesAndStopsAfterTheLast) {
    StartLoggedOn();
    ServerSays(cmd::Encode(cmd::RGetBInfo{"first line"}) +
               cmd::Encode(cmd::RGetBInfo{"second line"}));
    InfoTicker* ticker = MainForm->Ticker();
    ASSERT_TRUE(ticker->Running());
    EXPECT_EQ(ticker->Text(), "first line");
    QSignalSpy passes(ticker, &InfoTicker::PassFinished);
    while (passes.count() < 1) ticker->Step();
    EXPECT_TRUE(ticker->Running());
    EXPECT_EQ(ticker->Text(), "second line");
    while (passes.count() < 2) ticker->Step();
    // After the pass over the last line, the ticker stops instead of starting again.
    EXPECT_FALSE(ticker->Running());
}

TEST_F(ContactWindowsTest, FindBuildsTheFilterAndResultsFillTheGrid) {
    StartLoggedOn();
    TAddForm* add = ShowAddForm(*dm);
    ASSERT_EQ(add, AddForm);

    // With every field empty, Find shows text 25 and sends nothing.
    add->Find();
    EXPECT_EQ(dialogs.LastText(), dm->LangText(25));
    EXPECT_TRUE(TakeSent().empty());

    add->NameEdit()->setText("Bob");
    add->SexBox()->setCurrentText("Male");
    // The age field refuses letters, so typing "2x0" leaves "20".
    QTest::keyClicks(add->MinAgeEdit(), "2x0");  // letters are refused
    EXPECT_EQ(add->MinAgeEdit()->text(), "20");
    QTest::keyClick(add->NameEdit(), Qt::Key_Return);  // Enter anywhere searches
    std::vector<Command> sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    const auto find = As<cmd::Find>(sent[0]);
    // The filter joins only the filled fields with " and ". Sex goes as the code 'M' rather than
    // the shown "Male", and the minimum age becomes Age>='20'.
    EXPECT_EQ(find.filter, "Name = 'Bob' and Sex = 'M' and Age>='20'");
    EXPECT_EQ(find.room, "");
    // Find stays disabled until a reply arrives, which keeps a second search from being sent
    // meanwhile.
    EXPECT_FALSE(add->FindButton()->isEnabled());

    dm->Tables.CountryTable.AppendValues({"840", "United States"});
    // Each result row's country code is turned into a name through CountryTable. An unknown code
    // leaves the cell empty.
    ServerSays(cmd::Encode(cmd::RFind{"OK", "bob", "840", "M", "21", "1", "lobby"}) +
               cmd::Encode(cmd::RFind{"OK", "zed", "no-such-code", "M", "25", "1", "den"}));
    EXPECT_TRUE(add->FindButton()->isEnabled());
    EXPECT_TRUE(add->AddButton()->isVisibleTo(add));
    // The remembered room is the last result's, "den", not the first one's.
    EXPECT_EQ(add->LastFindRoom(), "den");
    ASSERT_EQ(add->Results()->rowCount(), 2);
    EXPECT_EQ(add->Results()->item(1, 0)->text(), "zed");
    EXPECT_EQ(add->Results()->item(0, 1)->text(), "United States");
    EXPECT_EQ(add->Results()->item(1, 1)->text(), "");  // unknown country code

    // A new search sends the last room and starts with an empty grid.
    add->Find();
    sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(As<cmd::Find>(sent[0]).room, "den");
    EXPECT_EQ(add->Results()->rowCount(), 0);
    // A "NO" reply shows text 26 and hides Add, since there is nothing to add.
    ServerSays(cmd::Encode(cmd::RFind{"NO"}));
    EXPECT_EQ(dialogs.LastText(), dm->LangText(26));
    EXPECT_FALSE(add->AddButton()->isVisibleTo(add));
}

TEST_F(ContactWindowsTest, AddRefusesUsersAlreadyListedEvenOnlineNonContacts) {
    StartLoggedOn();
    ServerSays(OnLine("bob"));
    TAddForm* add = ShowAddForm(*dm);
    // Results can be added directly, without a server reply. Row 0 is bob, who is already shown
    // online though not a contact.
    add->FindResult("bob", "", "M", "21", "1", "");
    add->FindResult("newguy", "", "M", "21", "1", "");
    add->Grid()->setCurrentIndex(add->Results()->index(0, 0));
    add->Add();
    // The refusal message is built as text 19, the nickname in spaces, then text 20.
    EXPECT_EQ(dialogs.LastText(), dm->LangText(19) + " bob " + dm->LangText(20));
    EXPECT_TRUE(TakeSent().empty());
    add->Grid()->setCurrentIndex(add->Results()->index(1, 0));
    add->Add();
    const std::vector<Command> sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    const auto addCList = As<cmd::AddCList>(sent[0]);
    EXPECT_EQ(addCList.ownName, "alice");
    EXPECT_EQ(addCList.nickname, "newguy");
}

TEST_F(ContactWindowsTest, RegistrationChecksAndSendsNewUser) {
    // Only the connection is finished here. Nobody logs on, since registration happens before
    // logon.
    Start();
    conn->FinishConnect();
    TakeSent();
    QWidget logon;
    logon.show();
    TNewForm* form = ShowNewForm(*dm, &logon);
    ASSERT_EQ(form, NewForm);
    // Showing the registration form hides the logon window it came from, and closing it brings
    // that window back.
    EXPECT_FALSE(logon.isVisible());

    QTest::keyClicks(form->NameEdit(), QString(27, QLatin1Char('n')));
    // Of the 27 typed characters, only 26 are taken, and the cursor stays at the end.
    EXPECT_EQ(form->NameEdit()->text().size(), 26);
    EXPECT_EQ(form->NameEdit()->cursorPosition(), 26);

    form->NameEdit()->setText("ab");
    // A two-letter nickname gives text 15 and a four-character password gives text 16. So "abc"
    // and "12345" are the shortest values that pass these checks, and the checks run in that
    // order.
    form->Register();
    EXPECT_EQ(dialogs.LastText(), dm->LangText(15));
    form->NameEdit()->setText("abc");
    form->PassEdit()->setText("1234");
    form->Register();
    EXPECT_EQ(dialogs.LastText(), dm->LangText(16));
    form->PassEdit()->setText("12345");
    form->Pass2Edit()->setText("12354");
    form->Register();
    EXPECT_EQ(dialogs.LastText(), "The two passwords are not the same.");
    EXPECT_TRUE(TakeSent().empty());
    // A nickname the code page cannot carry is refused before anything is sent.
    dm->Settings.Font.charset = 0;  // windows-1252
    // "š" has no code in that code page, so the message lists it and nothing is sent.
    form->NameEdit()->setText(QStringLiteral("šárka"));
    form->Pass2Edit()->setText("12345");
    form->Register();
    EXPECT_TRUE(dialogs.LastText().contains(QStringLiteral("cannot contain these characters: š")));
    EXPECT_TRUE(TakeSent().empty());
    form->NameEdit()->setText("abc");

    form->Pass2Edit()->setText("12345");
    form->MailEdit()->setText("abc@example.org");
    form->SexBox()->setCurrentText("Female");
    form->AgeEdit()->setText("33");
    form->Register();
    std::vector<Command> sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    const auto newUser = As<cmd::NewUser>(sent[0]);
    EXPECT_EQ(newUser.nickname, "abc");
    EXPECT_EQ(newUser.password, "12345");
    EXPECT_EQ(newUser.country, "");
    // Unlike the search filter, registration sends the gender as the shown text "Female", not a
    // code. The country box was never set, so it goes empty.
    EXPECT_EQ(newUser.gender, "Female");
    EXPECT_EQ(newUser.age, "33");
    EXPECT_EQ(newUser.mac, dm->Settings.MacText);
    EXPECT_EQ(newUser.email, "abc@example.org");

    CloseNewForm();
    QApplication::processEvents();
    // The form pointer is cleared only after the queued events run, which is why processEvents is
    // called first.
    EXPECT_EQ(NewForm, nullptr);
    EXPECT_TRUE(logon.isVisible());
}

}  // namespace
}  // namespace tarnix::test
