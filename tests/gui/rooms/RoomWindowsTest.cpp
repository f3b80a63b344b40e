// SPDX-License-Identifier: MIT
// The room directory windows and the room window offscreen against the in-memory server:
// what goes on the wire, what the user sees, and the order of leaving and entering.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTextDocument>
#include <QTreeView>
#include <QUrl>

#include "messages/ConversationView.h"
#include "messages/HtmlView.h"
#include "messages/MessageComposer.h"
#include "protocol/commands/Commands.h"
#include "rooms/Chat.h"
#include "rooms/EnterRoom.h"
#include "rooms/InviteRoom.h"
#include "rooms/List.h"
#include "rooms/MemberModel.h"
#include "rooms/RoomText.h"
#include "rooms/RoomWindows.h"
#include "support/ClientFixture.h"
#include "support/WaitUntil.h"

namespace tarnix::test {
namespace {

// Converted once from Latin-1 so it can be compared with the QString texts the scripted dialogs
// record.
const QString LeaveQuestion = QString::fromLatin1(LeaveAndJoinQuestion);

// A logged-on fixture whose helpers play the server's side of room traffic and read back what the
// client sent.
class RoomWindowsTest : public LoggedOnFixture {
protected:
    void SetUp() override {
        LoggedOnFixture::SetUp();
        // Clearing after the base setup means boxes raised while logging on are not counted.
        dialogs.Clear();
    }

    // Names are kept in send order, so equality with an expected vector checks the order as well
    // as the set.
    std::vector<std::string> Names(const std::vector<Command>& commands) {
        std::vector<std::string> out;
        for (const Command& c : commands) out.push_back(c.name);
        return out;
    }

    // The server lets alice into a room: the window opens (or the own member is added).
    TChatForm* Enter(const std::string& room, const std::string& group = "Talk",
                     const std::string& owner = "0") {
        // Owner "1" makes alice the owner of the room she enters; a second call for a room whose
        // window is already open adds the own member instead of opening a window.
        return ServerLetsIn(room, group, owner);
    }

    void Member(const std::string& nick, const std::string& room,
                const std::string& invisible = "0", const std::string& owner = "0",
                const std::string& type = "0") {
        // Every arrival has restrictions "0000", no hand, mic or video, and user id 9; invisible
        // "1" makes the member known to the window but leaves them out of the visible list, as the
        // entering test shows.
        ServerSays(cmd::Encode(cmd::ChatOnLine{.nickname = nick,
                                               .room = room,
                                               .owner = owner,
                                               .type = type,
                                               .restrictions = "0000",
                                               .hand = "0",
                                               .mic = "0",
                                               .color = "0",
                                               .invisible = invisible,
                                               .video = "0",
                                               .userId = "9"}));
    }

    TListForm* OpenGroups() {
        // The hook opens the window and sets ListForm; EXPECT rather than ASSERT means a failure
        // here returns null and the caller's next use is what stops the test.
        session->Hooks().showGroups();
        EXPECT_NE(ListForm, nullptr);
        return ListForm;
    }

    // The groups window with group "Talk" open and its rooms listed.
    TListForm* GroupsWithRooms(std::initializer_list<cmd::RGetRooms> rooms) {
        // One group "Talk" is fed in; JoinClick with that group selected asks for its rooms, the
        // given rows answer that request, and TakeSent drops GetGroups and GetRooms so callers
        // start with an empty outbox.
        TListForm* list = OpenGroups();
        ServerSays(cmd::Encode(cmd::RGetGroups{.group = "Talk", .roomCount = "3"}));
        list->JoinClick();
        std::string text;
        for (const cmd::RGetRooms& r : rooms) cmd::Append(text, r);
        ServerSays(text);
        TakeSent();
        return list;
    }

    static std::vector<std::string> Column(const MemTable& table, const char* field) {
        std::vector<std::string> out;
        // Values are read record by record, so the result follows the table's current sort order.
        for (int i = 0; i < static_cast<int>(table.RecordCount()); ++i)
            out.push_back(table.GetAt(i, field));
        return out;
    }
};

TEST_F(RoomWindowsTest, GroupsWindowListsRoomsByUsersAsTextAndOpensThePasswordPanel) {
    TListForm* list = OpenGroups();
    EXPECT_EQ(Names(TakeSent()), std::vector<std::string>{"GetGroups"});
    // The same group arriving twice makes a single record.
    ServerSays(cmd::Encode(cmd::RGetGroups{.group = "Talk", .roomCount = "3"}) +
               cmd::Encode(cmd::RGetGroups{.group = "Talk", .roomCount = "3"}));
    ASSERT_EQ(list->GroupsTable.RecordCount(), 1u);
    list->JoinClick();
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Groups - Talk"));
    const std::vector<Command> asked = TakeSent();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(As<cmd::GetRooms>(asked[0]).group, "Talk");
    // After JoinClick the title names the group and GetRooms is sent, but the rooms grid is not
    // shown until the rooms answer arrives.
    EXPECT_FALSE(list->RoomsShown());

    std::string text;
    // Rows arrive with users "10", "9", "100", then r9 a second time and the locked Vault with
    // "1".
    for (const char* users : {"10", "9", "100"})
        cmd::Append(
            text,
            cmd::RGetRooms{
                .room = std::string("r") + users, .users = users, .lock = "0", .status = "0"});
    cmd::Append(text, cmd::RGetRooms{.room = "r9", .users = "9", .lock = "0", .status = "0"});
    cmd::Append(text, cmd::RGetRooms{.room = "Vault", .users = "1", .lock = "1", .status = "1"});
    ServerSays(text);
    EXPECT_TRUE(list->RoomsShown());
    EXPECT_TRUE(list->CreateBut->isVisibleTo(list));
    // The duplicate r9 is kept only once and rows sort by users as text, descending: "9" > "100" >
    // "10" > "1", because "10" is a prefix of "100".
    EXPECT_EQ(Column(list->RoomsTable, "Users"), (std::vector<std::string>{"9", "100", "10", "1"}));
    EXPECT_TRUE(list->RoomsGrid->isColumnHidden(3));
    // Column 3 is hidden and column 1 is 388 pixels wide.
    EXPECT_EQ(list->RoomsGrid->columnWidth(1), 388);

    // The locked room asks for its password instead of entering.
    list->RoomsGrid->setCurrentIndex(list->RoomsGrid->model()->index(3, 1));
    list->JoinClick();
    EXPECT_TRUE(TakeSentAs<cmd::JoinRoom>().empty());
    EXPECT_TRUE(list->PassPanel->isVisible());
    list->PassEdit->setText(QStringLiteral("pw"));
    // Return in the password box joins straight away: JoinRoom with five fields, the password
    // among them, and the panel closes.
    QTest::keyClick(list->PassEdit, Qt::Key_Return);
    const std::vector<Command> joins = TakeSent();
    ASSERT_EQ(Names(joins), std::vector<std::string>{"JoinRoom"});
    // JoinRoom field counts differ between entry points: five here and from MoveRoom, six from the
    // Join window, four from an accepted invitation.
    EXPECT_EQ(joins[0].fieldCount, 5);
    EXPECT_TRUE(cmd::FieldsEqual(As<cmd::JoinRoom>(joins[0]), cmd::JoinRoom{.nickname = "alice",
                                                                            .group = "Talk",
                                                                            .room = "Vault",
                                                                            .password = "pw",
                                                                            .invisible = "0"}));
    EXPECT_FALSE(list->PassPanel->isVisible());

    // A group without rooms: an empty grid and "Create".
    list->CategoriesClick();
    // Back to the groups and into Talk again; a single room row named "NO" is read as "no rooms",
    // leaving an empty table that is still shown so "Create" can be reached.
    list->JoinClick();
    ServerSays(cmd::Encode(cmd::RGetRooms{.room = "NO"}));
    EXPECT_EQ(list->RoomsTable.RecordCount(), 0u);
    EXPECT_TRUE(list->RoomsShown());
}

TEST_F(RoomWindowsTest, InvisibleIsOfferedAndSentForModeratorsOnly) {
    const struct {
        std::string type;
        bool shown;
        std::string sent;
    } cases[] = {{"0", false, "0"}, {"1", false, "0"}, {"2", true, "1"}, {"3", true, "1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        dm->Own.OwnType = c.type;
        TListForm* list =
            GroupsWithRooms({{.room = "Lobby", .users = "1", .lock = "0", .status = "0"}});
        EXPECT_EQ(list->InvisibleBox->isVisibleTo(list), c.shown);
        // Checking the box without showing it proves that the sent value follows the user type,
        // not the box alone.
        list->InvisibleBox->setChecked(true);  // even a box the user cannot see
        list->JoinClick();
        const std::vector<cmd::JoinRoom> joins = TakeSentAs<cmd::JoinRoom>();
        ASSERT_EQ(joins.size(), 1u);
        EXPECT_EQ(joins[0].invisible, c.sent);
        list->close();
        // Closed windows are deleted later, so pending deferred deletions are flushed to have each
        // case open a fresh window.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // The Join window follows the same visibility rule as the groups window.
        session->Hooks().showJoinRoom();
        ASSERT_NE(EnterForm, nullptr);
        EXPECT_EQ(EnterForm->InvisibleBox->isVisibleTo(EnterForm), c.shown);
        EnterForm->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Drops whatever opening and closing the Join window sent, so the next case starts clean.
        TakeSent();
    }
}

TEST_F(RoomWindowsTest, TheOpenRoomInTheListDoesNothingButTheJoinWindowAsksAndReenters) {
    TChatForm* room = Enter("Lobby");
    ASSERT_NE(room, nullptr);
    TakeSent();
    TListForm* list =
        GroupsWithRooms({{.room = "Lobby", .users = "1", .lock = "0", .status = "0"}});
    // Joining the room whose window is already open from the list neither asks nor sends.
    list->JoinClick();
    EXPECT_TRUE(dialogs.boxes.isEmpty());
    EXPECT_TRUE(TakeSentAs<cmd::JoinRoom>().empty());

    session->Hooks().showJoinRoom();
    TEnterForm* enter = EnterForm;
    ASSERT_NE(enter, nullptr);
    ServerSays(cmd::Encode(cmd::RGetGroups{.group = "Talk", .roomCount = "1"}));
    // GroupChosen selects the group, and the server's room row answers it.
    enter->GroupChosen();
    ServerSays(
        cmd::Encode(cmd::RGetRooms{.room = "Lobby", .users = "1", .lock = "0", .status = "0"}));
    TakeSent();
    // Answers are used in order: the first "no" cancels with nothing sent, the second "yes" goes
    // ahead.
    dialogs.confirmAnswers = {false, true};
    enter->OkClick();
    EXPECT_EQ(dialogs.LastText(), LeaveQuestion);
    EXPECT_TRUE(TakeSent().empty());
    enter->OkClick();
    // The old window leaves before the new JoinRoom, on the one connection.
    const std::vector<Command> sent = TakeSent();
    // Leaving comes before joining, so the server never sees alice in the room twice.
    ASSERT_EQ(Names(sent), (std::vector<std::string>{"ExitRoom", "JoinRoom"}));
    EXPECT_EQ(As<cmd::ExitRoom>(sent[0]).room, "Lobby");
    EXPECT_EQ(sent[1].fieldCount, 6);
    EXPECT_EQ(As<cmd::JoinRoom>(sent[1]).room, "Lobby");
    // The old window is gone as soon as ExitRoom is sent, before the server answers the join.
    EXPECT_TRUE(dm->Tables.ChatFormTable.Empty());
    // The answer opens a window that owns the media again.
    TChatForm* again = Enter("Lobby");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, room);
    EXPECT_TRUE(again->MediaRoom);
    // The RJoinRoom answer closes the Join window; it may also already be destroyed, hence either
    // check.
    EXPECT_TRUE(EnterForm == nullptr || !EnterForm->isVisible());  // closed by RJoinRoom
}

TEST_F(RoomWindowsTest, EnteringAskingForMembersAndKnowingEachOnce) {
    TChatForm* room = Enter("Lobby", "Talk", "1");
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(room->isVisible());
    // Owner "1" on entering sets IsRoomOwner and shows the admin item.
    EXPECT_TRUE(room->IsRoomOwner);
    EXPECT_TRUE(room->AdminsPackItem->isVisible());
    EXPECT_EQ(room->windowTitle(), QStringLiteral("Lobby"));
    const std::vector<Command> asked = TakeSent();
    // The banner is asked for as the window first shows.
    ASSERT_EQ(Names(asked), (std::vector<std::string>{"GetBanner", "GetChatUsers"}));
    EXPECT_EQ(As<cmd::GetChatUsers>(asked[1]).room, "Lobby");

    // alice (owner) and bob are listed, bob's second arrival is ignored, ghost is invisible and
    // carl belongs to another room: two listed, three known, carl nowhere.
    Member("alice", "Lobby", "0", "1");
    Member("bob", "Lobby");
    Member("bob", "Lobby");
    Member("ghost", "Lobby", "1");
    Member("carl", "Elsewhere");
    EXPECT_EQ(room->Members()->ListedCount(), 2);
    EXPECT_EQ(room->UserTable.RecordCount(), 3u);
    EXPECT_EQ(room->Members()->RowOf("ghost"), -1);
    // No status message for a visible own member.
    EXPECT_TRUE(room->StatusText().isEmpty());

    // RJoinRoom for the open window adds the own member when missing, once, and asks
    // for nobody.
    ServerSays(cmd::Encode(cmd::ChatOffLine{.nickname = "bob", .room = "Lobby"}));
    // After bob leaves and the list is cleared, two RJoinRoom answers add alice once, ask for no
    // members and leave one window.
    room->ClearMembers();
    Enter("Lobby");
    Enter("Lobby");
    EXPECT_EQ(room->Members()->ListedCount(), 1);
    EXPECT_EQ(room->Members()->RowOf("alice"), 0);
    EXPECT_TRUE(TakeSentAs<cmd::GetChatUsers>().empty());
    EXPECT_EQ(dm->Tables.ChatFormTable.RecordCount(), 1u);

    // Invisible for the own user: known, unlisted, and told.
    room->ClearMembers();
    // The own member arriving invisible is known but not listed, and the status line says so.
    Member("alice", "Lobby", "1");
    EXPECT_EQ(room->Members()->ListedCount(), 0);
    EXPECT_EQ(room->StatusText(), QStringLiteral("You are invisible in this room"));

    // The own ChatOffLine closes the window, which leaves the room.
    ServerSays(cmd::Encode(cmd::ChatOffLine{.nickname = "alice", .room = "Lobby"}));
    // The own ChatOffLine closes the window, and closing sends ExitRoom.
    EXPECT_EQ(CurrentChatForm(*dm), nullptr);
    EXPECT_EQ(Names(TakeSent()), std::vector<std::string>{"ExitRoom"});
}

TEST_F(RoomWindowsTest, ClosingGivesBackTheFloorThenLeavesAndKeepsTheStyle) {
    TChatForm* room = Enter("Lobby");
    ASSERT_NE(room, nullptr);
    // alice holds a raised hand and the microphone, so leaving must give both back.
    ServerSays(cmd::Encode(cmd::ChatOnLine{.nickname = "alice",
                                           .room = "Lobby",
                                           .owner = "0",
                                           .type = "0",
                                           .restrictions = "0000",
                                           .hand = "1",
                                           .mic = "1",
                                           .color = "0",
                                           .invisible = "0",
                                           .video = "0",
                                           .userId = "1001"}));
    room->Composer()->SetItalic(true);
    room->Composer()->SetHtmlSize(5);
    room->Composer()->SetFontColor(MessageComposer::GridColors[9]);
    room->NameColor = "#12AB34";
    TakeSent();
    // Escape closes the window: DelMic and SetHand go out before ExitRoom, and the window leaves
    // the table.
    QTest::keyClick(room, Qt::Key_Escape);
    const std::vector<Command> sent = TakeSent();
    ASSERT_EQ(Names(sent), (std::vector<std::string>{"DelMic", "SetHand", "ExitRoom"}));
    const auto delMic = As<cmd::DelMic>(sent[0]);
    EXPECT_EQ(delMic.room, "Lobby");
    EXPECT_EQ(delMic.group, "Talk");
    EXPECT_EQ(As<cmd::ExitRoom>(sent[2]).group, "Talk");
    EXPECT_TRUE(dm->Tables.ChatFormTable.Empty());
    // The style is saved on closing: GridColors[9] becomes colorIndex 9 and HTML size 5 becomes
    // sizeIndex 4; bold is true although this test never set it.
    const auto kept = ParseChatColorFile(ReadFile(QStringLiteral("Data/chatcolor.dat")));
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(*kept, (ChatTextStyle{.colorIndex = 9,
                                    .bold = true,
                                    .italic = true,
                                    .sizeIndex = 4,
                                    .nameColor = "#12AB34"}));
    // The next window starts with that style.
    TChatForm* next = Enter("Lobby");
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->Composer()->Style().italic);
    EXPECT_EQ(next->Composer()->Style().htmlSize, 5);
    EXPECT_EQ(next->NameColor, "#12AB34");
}

TEST_F(RoomWindowsTest, TextGoesOutWithTheHeaderAndComesBackFromTheServer) {
    TChatForm* room = Enter("Lobby");
    ASSERT_NE(room, nullptr);
    TakeSent();
    // "a<b |01" is sent as "ab |01": the '<' is dropped and the text is wrapped in bold size-2
    // font after a bold size-3 "alice: " header.
    room->SendMemo->setPlainText(QStringLiteral("a<b |01"));
    room->SendButClick();
    const std::vector<Command> sent = TakeSent();
    ASSERT_EQ(Names(sent), std::vector<std::string>{"ChatMsg"});
    EXPECT_EQ(sent[0].fieldCount, 3);
    EXPECT_TRUE(cmd::FieldsEqual(
        As<cmd::ChatMsg>(sent[0]),
        cmd::ChatMsg{.room = "Lobby",
                     .sender = "alice",
                     .html = "<font size=\"3\" color=\"#000000\"><b>alice: </b></font><b><font "
                             "size=\"2\" color=\"#000000\">ab |01</font></b>"}));
    EXPECT_TRUE(room->SendMemo->toPlainText().isEmpty());
    // The input is cleared and nothing is shown locally; the line only appears once the server
    // relays it.
    EXPECT_EQ(room->View()->Lines().Size(), 0u);  // only the server's relay is shown

    room->SendMemo->setPlainText(QString(150, QLatin1Char('<')));
    room->SendButClick();
    const std::vector<cmd::ChatMsg> angles = TakeSentAs<cmd::ChatMsg>();
    ASSERT_EQ(angles.size(), 1u);
    std::string fifty;
    for (int i = 0; i < 50; ++i) fifty += "&lt ";
    // 150 '<' characters come out as a run of fifty "&lt " entities inside the font tag.
    EXPECT_NE(angles[0].html.find(">" + fifty + "</font>"), std::string::npos);

    // Nothing goes out while the own no-text restriction is on; the text stays.
    dm->Own.OwnRDot.noText = true;
    room->SendMemo->setPlainText(QStringLiteral("quiet"));
    room->SendButClick();
    EXPECT_TRUE(TakeSentAs<cmd::ChatMsg>().empty());
    EXPECT_EQ(room->SendMemo->toPlainText(), QStringLiteral("quiet"));
    dm->Own.OwnRDot.noText = false;

    ServerSays(cmd::Encode(cmd::ChatMsg{.room = "Lobby", .sender = "bob", .html = "hi |01"}));
    ASSERT_EQ(room->View()->Lines().Size(), 1u);
    const std::string& line = room->View()->Lines().At(0);
    // A received line contains an <img tag and ends with "<br> ".
    EXPECT_NE(line.find("<img"), std::string::npos);
    EXPECT_TRUE(line.ends_with("<br> "));
}

TEST_F(RoomWindowsTest, FilePicturesComeFromTheTempFolderAndSmileysFromThePictureFolder) {
    TChatForm* room = Enter("Lobby");
    ASSERT_NE(room, nullptr);
    // The file holds PNG data under a .gif name; the size checks show it is loaded anyway.
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QDir().mkpath(Path(QStringLiteral("Data/Temp")));
    ASSERT_TRUE(picture.save(Path(QStringLiteral("Data/Temp/pad1.gif")), "PNG"));
    WriteFile(QStringLiteral("Data/Temp/empty.gif"), "");
    QDir().mkpath(Path(QStringLiteral("WebPages/Images")));
    ASSERT_TRUE(picture.save(Path(QStringLiteral("WebPages/Images/Smile1.gif")), "PNG"));
    const auto load = [&](const QString& src) { return room->ChMemo->Picture(src); };
    // Whatever folder the source names, the picture is looked for in Data/Temp/ only.
    EXPECT_EQ(load(QStringLiteral("file:///elsewhere/dir/pad1.gif")).size(), QSize(4, 3));
    EXPECT_EQ(load(QStringLiteral("FILE:///X/pad1.gif")).size(), QSize(4, 3));
    // Unanswered: the view keeps a blank place.
    EXPECT_NE(load(QStringLiteral("file:///x/empty.gif")).size(), QSize(4, 3));
    EXPECT_NE(load(QStringLiteral("file:///x/missing.jpg")).size(), QSize(4, 3));
    const QString smiley =
        QUrl::fromLocalFile(Path(QStringLiteral("WebPages/Images/Smile1.gif"))).toString();
    // Smileys from WebPages/Images may arrive later, so the test polls for the size.
    EXPECT_TRUE(WaitUntil([&] { return load(smiley).size() == QSize(4, 3); }));
}

TEST_F(RoomWindowsTest, EnterSendsAfterTheOneShotAndCtrlEnterBreaksTheLine) {
    TChatForm* room = Enter("Lobby");
    ASSERT_NE(room, nullptr);
    TakeSent();
    room->SendMemo->setFocus();
    QTest::keyClicks(room->SendMemo, QStringLiteral("one"));
    // Ctrl+Return inserts a line break and sends nothing.
    QTest::keyClick(room->SendMemo, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClicks(room->SendMemo, QStringLiteral("two"));
    EXPECT_EQ(room->SendMemo->toPlainText(), QStringLiteral("one\ntwo"));
    EXPECT_TRUE(TakeSentAs<cmd::ChatMsg>().empty());
    // Plain Return sends only after a one-shot delay, so nothing is out right after the key.
    QTest::keyClick(room->SendMemo, Qt::Key_Return);
    EXPECT_TRUE(TakeSentAs<cmd::ChatMsg>().empty());  // not before the 100 ms
    std::vector<cmd::ChatMsg> sent;
    ASSERT_TRUE(WaitUntil([&] {
        sent = TakeSentAs<cmd::ChatMsg>();
        return !sent.empty();
    }));
    // The line break goes out as "<br>" between the two parts.
    EXPECT_TRUE(sent[0].html.ends_with(">one<br>two</font></b>"));

    // A character typed in the member tree or the view goes to the end of the input, which
    // takes the focus.
    room->SendMemo->setPlainText(QStringLiteral("a"));
    // Keys typed in the member tree or the view are appended to the input: "a" + "b" + "c".
    room->VTS->setFocus();
    QTest::keyClick(room->VTS, Qt::Key_B);
    room->ChMemo->setFocus();
    QTest::keyClick(room->ChMemo, Qt::Key_C);
    EXPECT_EQ(room->SendMemo->toPlainText(), QStringLiteral("abc"));
}

TEST_F(RoomWindowsTest, TheThousandAndFirstLineDropsTheOldest) {
    TChatForm* room = Enter("Lobby");
    ASSERT_NE(room, nullptr);
    std::string text;
    for (int i = 1; i <= 1001; ++i)
        cmd::Append(
            text, cmd::ChatMsg{
                      .room = "Lobby", .sender = "bob", .html = "line" + std::to_string(i) + "."});
    ServerSays(text);
    ASSERT_EQ(room->View()->Lines().Size(), 1000u);
    EXPECT_EQ(room->View()->Lines().At(0), "line2.<br> ");
    EXPECT_EQ(room->View()->Lines().At(999), "line1001.<br> ");
}

TEST_F(RoomWindowsTest, MoveRoomEntersTheNamedRoomWithoutClosingTheCurrentOne) {
    TChatForm* room = Enter("Lobby");
    ASSERT_NE(room, nullptr);
    TakeSent();
    // MoveRoom sends a five-field JoinRoom for the named group and room, and the current window
    // stays open and can still be found.
    ServerSays(cmd::Encode(cmd::MoveRoom{.group = "Help", .room = "Desk"}));
    const std::vector<Command> sent = TakeSent();
    ASSERT_EQ(Names(sent), std::vector<std::string>{"JoinRoom"});
    EXPECT_EQ(sent[0].fieldCount, 5);
    EXPECT_TRUE(cmd::FieldsEqual(
        As<cmd::JoinRoom>(sent[0]),
        cmd::JoinRoom{.nickname = "alice", .group = "Help", .room = "Desk", .invisible = "0"}));
    EXPECT_EQ(FindChatForm(room->ComponentName()), room);
}

TEST_F(RoomWindowsTest, SysMsgAndSetUColorReachTheCurrentWindowOrOnlyTheContactList) {
    // With no room open, neither message opens a box.
    ServerSays(cmd::Encode(cmd::SysMsg{.text = "maintenance"}));
    ServerSays(cmd::Encode(cmd::SetUColor{.nickname = "alice", .color = "255"}));
    EXPECT_TRUE(dialogs.boxes.isEmpty());

    TChatForm* room = Enter("Lobby");
    ASSERT_NE(room, nullptr);
    Member("bob", "Lobby");
    ServerSays(cmd::Encode(cmd::SysMsg{.text = "maintenance"}));
    // With a room open, the system message goes to its status line.
    EXPECT_EQ(room->StatusText(), QStringLiteral("maintenance"));
    ServerSays(cmd::Encode(cmd::SetUColor{.nickname = "bob", .color = "65280"}));
    // Colour 65280 is 0x00FF00, so the member's colour becomes RGB(0, 255, 0).
    EXPECT_EQ(room->Members()->Find("bob")->color, RgbColor(0, 255, 0));
}

TEST_F(RoomWindowsTest, AfterANewLogonOpenWindowsEnterAgainWithTheirPassword) {
    TListForm* list =
        GroupsWithRooms({{.room = "Vault", .users = "1", .lock = "1", .status = "0"}});
    list->JoinClick();
    list->PassEdit->setText(QStringLiteral("s3cret"));
    // The password typed for the locked room is kept with the window for later rejoins.
    list->PasswordOkClick();
    TChatForm* room = Enter("Vault");
    ASSERT_NE(room, nullptr);
    Member("alice", "Vault");
    Member("bob", "Vault");
    TakeSent();

    // Dropping and reconnecting, then logging on again, makes every open window send JoinRoom with
    // its stored group, room and password, followed by GetChatUsers; other logon traffic is
    // filtered out.
    conn->Drop();
    conn->FinishConnect();
    LogOn("alice");
    std::vector<Command> sent = TakeSent();
    std::erase_if(
        sent, [](const Command& c) { return c.name != "JoinRoom" && c.name != "GetChatUsers"; });
    ASSERT_EQ(Names(sent), (std::vector<std::string>{"JoinRoom", "GetChatUsers"}));
    const auto rejoin = As<cmd::JoinRoom>(sent[0]);
    EXPECT_EQ(rejoin.group, "Talk");
    EXPECT_EQ(rejoin.room, "Vault");
    EXPECT_EQ(rejoin.password, "s3cret");
    EXPECT_EQ(As<cmd::GetChatUsers>(sent[1]).room, "Vault");
    // Members are cleared on rejoin, and the next RJoinRoom lists only the own member.
    EXPECT_EQ(room->Members()->KnownCount(), 0);
    EXPECT_EQ(room->UserTable.RecordCount(), 0u);
    Enter("Vault");
    EXPECT_EQ(room->Members()->ListedCount(), 1);
}

TEST_F(RoomWindowsTest, InvitationsNameWhatIsMissingAndEnterOnOk) {
    session->Hooks().invite(QStringLiteral("bob"));
    ASSERT_NE(InviteForm, nullptr);
    // Inviting without an open room shows language text 35 and sends nothing.
    InviteForm->SendOkClick();
    EXPECT_EQ(dialogs.LastText(), dm->LangText(35));
    EXPECT_TRUE(TakeSentAs<cmd::Invite>().empty());
    InviteForm->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    ASSERT_NE(Enter("Lobby"), nullptr);
    session->Hooks().invite(QStringLiteral("bob"));
    InviteForm->SendOkClick();
    const std::vector<cmd::Invite> invites = TakeSentAs<cmd::Invite>();
    ASSERT_EQ(invites.size(), 1u);
    EXPECT_TRUE(cmd::FieldsEqual(
        invites[0],
        cmd::Invite{.invitee = "bob", .inviter = "alice", .group = "Talk", .room = "Lobby"}));
    // After a sent invitation the close timer runs.
    EXPECT_TRUE(InviteForm->CloseTimer.isActive());

    // Received: OK leaves the current room (after asking) and enters the invited one.
    ServerSays(cmd::Encode(
        cmd::Invite{.invitee = "alice", .inviter = "bob", .group = "Help", .room = "Desk"}));
    // A received invitation switches the window to receiving, stops the timer and shows the
    // sender.
    ASSERT_TRUE(InviteForm->Receiving());
    EXPECT_FALSE(InviteForm->CloseTimer.isActive());
    EXPECT_EQ(InviteForm->FromLabel->text(), QStringLiteral("bob"));
    InviteForm->PassEdit->setText(QStringLiteral("pw"));
    // One "yes" answers the leave question: ExitRoom, then a four-field JoinRoom carrying the
    // invited room and the typed password.
    dialogs.confirmAnswers = {true};
    InviteForm->ReceiveOkClick();
    const std::vector<Command> sent = TakeSent();
    ASSERT_EQ(Names(sent), (std::vector<std::string>{"ExitRoom", "JoinRoom"}));
    EXPECT_EQ(sent[1].fieldCount, 4);
    const auto accepted = As<cmd::JoinRoom>(sent[1]);
    EXPECT_EQ(accepted.room, "Desk");
    EXPECT_EQ(accepted.password, "pw");
}

TEST_F(RoomWindowsTest, RefusedCreationAndWrongPasswordAreTold) {
    TListForm* list =
        GroupsWithRooms({{.room = "Lobby", .users = "1", .lock = "0", .status = "0"}});
    list->CreateClick();
    EXPECT_TRUE(list->CreatePanel->isVisible());
    list->RoomNameEdit->setText(QStringLiteral("Den"));
    list->CreateOkClick();
    const std::vector<cmd::NewRoom> sent = TakeSentAs<cmd::NewRoom>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].group, "Talk");
    EXPECT_EQ(sent[0].room, "Den");
    EXPECT_EQ(sent[0].permanent, "0");
    // The refusal with code 2 hides the create panel and names the room in the message.
    ServerSays(cmd::Encode(cmd::RNewRoom{.result = "NO", .roomOrCode = "2", .lockOrRoom = "Den"}));
    EXPECT_FALSE(list->CreatePanel->isVisible());
    EXPECT_EQ(dialogs.LastText(), QStringLiteral("You are already owner of the room: Den"));
    // RJoinRNO is reported as a wrong password.
    ServerSays(cmd::Encode(cmd::RJoinRNO{}));
    EXPECT_EQ(dialogs.LastText(), QStringLiteral("Can't join room! Wrong password!"));
    // An accepted creation adds the room to the list as unlocked.
    ServerSays(cmd::Encode(cmd::RNewRoom{.result = "OK", .roomOrCode = "Den", .lockOrRoom = ""}));
    const int row = list->RoomsTable.Find("Name", "Den");
    ASSERT_GE(row, 0);
    EXPECT_EQ(list->RoomsTable.GetAt(row, "Lock"), "0");
}

// A box a room handler opens in the middle of a frame body: the members who arrived before
// it are shown while it is open (its nested loop paints), and those after it still come.
TEST_F(RoomWindowsTest, ABoxInTheMiddleOfABurstShowsTheMembersBeforeIt) {
    TChatForm* room = Enter("Lobby");
    ASSERT_NE(room, nullptr);
    // Each model reset marks one member update being shown.
    QSignalSpy resets(room->Members(), &QAbstractItemModel::modelReset);
    int resetsInBox = -1;
    // The count taken while the box is open shows how many updates were already shown at that
    // moment.
    dialogs.whileOpen = [&](const ScriptedDialogs::Box&) { resetsInBox = int(resets.count()); };
    const auto arrival = [](const std::string& nick) {
        return cmd::Encode(cmd::ChatOnLine{
            .nickname = nick, .room = "Lobby", .owner = "0", .type = "0", .invisible = "0"});
    };
    // The box comes between two arrivals in one burst: one reset before it (bob), two in all once
    // carol is applied after it closes.
    ServerSays(arrival("bob") + cmd::Encode(cmd::RJoinRNO{}) + arrival("carol"));
    EXPECT_EQ(dialogs.LastText(), QStringLiteral("Can't join room! Wrong password!"));
    EXPECT_EQ(resetsInBox, 1);
    EXPECT_EQ(resets.count(), 2);
    ASSERT_EQ(room->Members()->ListedCount(), 2);
    EXPECT_EQ(room->VTS->model()->rowCount(), 2);
    EXPECT_EQ(room->Members()->RowAt(1)->nickname, "carol");
}

TEST_F(RoomWindowsTest, SelectMyColorKeepsTheNameReadableAndTheCustomColours) {
    TChatForm* room = Enter("Lobby");
    ASSERT_NE(room, nullptr);
    // Colour answers are used in order: pale yellow first, then dark red.
    dialogs.colorAnswers = {RgbColor(255, 255, 170), RgbColor(200, 0, 0)};
    dialogs.customColorsAnswer = {RgbColor(1, 2, 3)};
    room->SelectMyColor();
    // Pale yellow is replaced with black on the white view, and the custom colours the dialog
    // returned are saved.
    EXPECT_EQ(room->NameColor, "#000000");  // pale yellow on the white view
    const CustomColors kept = ParseCustomColors(ReadFile(QStringLiteral("Data/customcolor.dat")));
    EXPECT_EQ(kept[0], RgbColor(1, 2, 3));
    room->SelectMyColor();
    // RGB(200, 0, 0) is written as hex: 200 = 0xC8, giving "#C80000".
    EXPECT_EQ(room->NameColor, "#C80000");
    // The next dialog is offered the saved custom colour, and preset 1 is black.
    EXPECT_EQ(dialogs.offeredCustomColors.value(0), RgbColor(1, 2, 3));
    EXPECT_EQ(dialogs.colorPresets.value(1), RgbColor(0, 0, 0));
}

}  // namespace
}  // namespace tarnix::test
