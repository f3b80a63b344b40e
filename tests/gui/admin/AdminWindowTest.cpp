// SPDX-License-Identifier: MIT
// The "Admins Pack" window offscreen against the in-memory server: each button's command,
// check message and confirmation, what the replies show, the group and room lists, the
// pages, and the ways in (the contact list's entry, the room menu's "Ban").
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeView>

#include "admin/Admin.h"
#include "protocol/commands/Commands.h"
#include "rooms/Chat.h"
#include "rooms/MemberModel.h"
#include "support/ClientFixture.h"
#include "support/RoomMember.h"

namespace tarnix::test {
namespace {

using Kind = ScriptedDialogs::Kind;

// Fixture for the admin window tests, logged on as alice against the in-memory server. Each test
// reads the commands written since its last look through Sent(), and scripts the answers to
// confirmations and colour dialogs through dialogs.
class AdminWindowTest : public LoggedOnFixture {
protected:
    void SetUp() override {
        LoggedOnFixture::SetUp();
        // Makes the own type "3", the number that the window's type list shows as Admin (type "2"
        // shows as Moderator in the record test), before any test opens the window.
        dm->Own.OwnType = "3";
        dialogs.Clear();
        // Takes what logging on wrote, so the first Sent() of a test returns only that test's
        // commands.
        Sent();
    }

    // Shows the window through the session's hook and returns what the hook left in AdminForm; the
    // EXPECT still lets a test go on after a failure.
    TAdminForm* Open() {
        session->Hooks().showAdmin();
        EXPECT_NE(AdminForm, nullptr);
        return AdminForm;
    }
    // Opened, with what showing it sent taken.
    TAdminForm* Opened() {
        // Showing writes GetGroups and GetOnLineCount (see the first test); taking them here
        // leaves the later checks with only the commands a button or reply causes.
        TAdminForm* form = Open();
        Sent();
        return form;
    }
    // The command texts written since the last call, one per write.
    std::vector<std::string> Sent() {
        // SentTexts() holds every text written so far, so seen_ marks where the last call stopped.
        // With five texts and seen_ at 3, the call returns texts 3 and 4 and moves seen_ to 5. The
        // list must only grow, or seen_ would lie past its end.
        const std::vector<std::string> texts = conn->SentTexts();
        std::vector<std::string> out(texts.begin() + static_cast<long>(seen_), texts.end());
        seen_ = texts.size();
        return out;
    }
    // Looks a child up by object name, the way the tests reach buttons that have no member of
    // their own; a missed name fails the test and yields null.
    template <class W>
    W* Find(const char* name) {
        W* w = AdminForm->findChild<W*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void Click(const char* button) { Find<QPushButton>(button)->click(); }
    // setCurrentIndex alone does not emit activated, which Qt emits only on a user's choice, so
    // the signal is emitted by hand to run the form's handler. The ASSERT returns only from this
    // helper.
    void Choose(QComboBox* list, const QString& text) {
        const int index = list->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        list->setCurrentIndex(index);
        emit list->activated(index);
    }
    // The texts of all the items in order, to compare whole lists at once.
    static QStringList Items(const QComboBox* list) {
        QStringList items;
        for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
        return items;
    }
    // Lets a braced list of strings be compared with the vector that Sent() returns.
    static std::vector<std::string> V(std::initializer_list<std::string> items) { return items; }
    // One column of a MemTable, row by row, as stored and not as shown in a grid.
    static std::vector<std::string> Rows(const MemTable& table, const char* field) {
        std::vector<std::string> rows;
        for (int r = 0; r < static_cast<int>(table.RecordCount()); ++r)
            rows.push_back(table.GetAt(r, field));
        return rows;
    }

private:
    // Count of sent texts already returned by Sent().
    std::size_t seen_ = 0;
};

// Showing asks for the groups and the online count in that order, and puts the focus in the user
// name box on the Users page.
TEST_F(AdminWindowTest, ShowingAsksForGroupsAndCountOnTheUsersPage) {
    TAdminForm* form = Open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Admins Pack"));
    EXPECT_EQ(Sent(),
              V({cmd::Encode(cmd::GetGroups{"alice"}), cmd::Encode(cmd::GetOnLineCount{"alice"})}));
    EXPECT_EQ(form->Pages->currentIndex(), TAdminForm::UsersPage);
    EXPECT_EQ(form->focusWidget(), form->UserNameEdit);
    EXPECT_EQ(form->Pages->tabText(1), QStringLiteral("Black List"));
    EXPECT_EQ(form->Pages->tabText(2), QStringLiteral("Information"));
    // One instance.
    session->Hooks().showAdmin();
    // A second show keeps the same window rather than making a new one.
    EXPECT_EQ(AdminForm, form);

    ServerSays(cmd::Encode(cmd::RGetOnLineCount{"42"}));
    EXPECT_EQ(form->OnLineValue->text(), QStringLiteral("42"));
    // The type, expiry and codec lists.
    EXPECT_EQ(Items(form->TypeBox),
              QStringList({QStringLiteral("Normal"), QStringLiteral("Paid"),
                           QStringLiteral("Moderator"), QStringLiteral("Admin")}));
    // 32 items are a blank plus 31 days; the month list likewise has a blank plus 12 months.
    EXPECT_EQ(form->DayBox->count(), 32);
    EXPECT_EQ(form->DayBox->itemText(0), QString());
    EXPECT_EQ(form->MonthBox->count(), 13);
    // Item 0 of the expiry year list is its blank, so item 1 is the first year, 2003. The ban year
    // list has no blank and starts at 2004.
    EXPECT_EQ(form->YearBox->itemText(1), QStringLiteral("2003"));
    // Both year lists end ten years after the current year, so their length follows the clock.
    const int lastYear = QDate::currentDate().year() + 10;
    EXPECT_EQ(form->YearBox->itemText(form->YearBox->count() - 1), QString::number(lastYear));
    EXPECT_EQ(form->BYearBox->itemText(0), QStringLiteral("2004"));
    EXPECT_EQ(form->BYearBox->itemText(form->BYearBox->count() - 1), QString::number(lastYear));
    EXPECT_EQ(form->CodecList->count(), 33);
    EXPECT_EQ(form->NewPassEdit->echoMode(), QLineEdit::Password);
}

// Every button of the "Users" page that needs the user name: the box without it, No, OK.
TEST_F(AdminWindowTest, UserButtonsCheckConfirmAndSend) {
    // Set before the loop: the close text, the voice box, the painter box and the password feed
    // the expected CloseUser, SetRDot, SetRest and SetPass commands.
    TAdminForm* form = Opened();
    form->CloseTextEdit->setText(QStringLiteral("bye now"));
    form->NoVoiceBox->setChecked(true);
    form->PainterBox->setChecked(true);
    form->NewPassEdit->setText(QStringLiteral("s3cret"));
    // One button with its confirmation text, if any, and the one command it must write once the
    // user name is given.
    struct Case {
        const char* button;
        const char* question;  // null: sent without asking
        std::string command;
    } cases[] = {
        {"DelUserBut", "Delete User bob from DataBase?", cmd::Encode(cmd::DelUser{"bob"})},
        {"KickBut", "Kik User bob ?", cmd::Encode(cmd::KikUser{"bob"})},
        {"CloseSocketBut", "Close socket for bob ?", cmd::Encode(cmd::CloseUser{"bob", "bye now"})},
        {"RDotBut", nullptr, cmd::Encode(cmd::SetRDot{"bob", "0010"})},
        {"RestBut", nullptr, cmd::Encode(cmd::SetRest{"bob", "1", "0"})},
        {"SetPassBut", nullptr, cmd::Encode(cmd::SetPass{"bob", "s3cret"})},
        {"GetInfoBut", nullptr, cmd::Encode(cmd::GetAInfo{"bob"})},
    };
    // Three rounds per button: an empty name shows only the prompt and sends nothing; for asking
    // buttons, No shows one confirmation and sends nothing; then Yes, or no question at all, sends
    // the command.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        form->UserNameEdit->clear();
        dialogs.Clear();
        Click(c.button);
        EXPECT_EQ(dialogs.Texts(), QStringList{QStringLiteral("Please enter User name")});
        EXPECT_TRUE(Sent().empty());

        form->UserNameEdit->setText(QStringLiteral("bob"));
        if (c.question) {
            dialogs.Clear();
            // confirmAnswers is taken in order, one answer per confirmation shown.
            dialogs.confirmAnswers = {false};
            Click(c.button);
            ASSERT_EQ(dialogs.boxes.size(), 1);
            EXPECT_EQ(dialogs.boxes[0].kind, Kind::Confirm);
            EXPECT_EQ(dialogs.boxes[0].text, QString::fromLatin1(c.question));
            EXPECT_TRUE(Sent().empty());
            dialogs.confirmAnswers = {true};
        }
        dialogs.Clear();
        Click(c.button);
        EXPECT_EQ(Sent(), V({c.command}));
        // On the final click, asking buttons show just their confirmation and the others show
        // nothing.
        EXPECT_EQ(dialogs.boxes.size(), c.question ? 1 : 0);
    }
    // The password is not kept once sent; a short one is refused here.
    EXPECT_TRUE(form->NewPassEdit->text().isEmpty());
    form->NewPassEdit->setText(QStringLiteral("abcd"));
    dialogs.Clear();
    Click("SetPassBut");
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(dialogs.boxes.size(), 1);
}

// The rights digits follow the text, video and voice boxes, then the not-all box. Text plus
// not-all gives "1111", because not-all sets every digit; then text plus video gives "1100".
TEST_F(AdminWindowTest, RedDotTypeAndColour) {
    TAdminForm* form = Opened();
    form->UserNameEdit->setText(QStringLiteral("bob"));
    form->NoTextBox->setChecked(true);
    form->NotAllBox->setChecked(true);
    Click("RDotBut");
    form->NotAllBox->setChecked(false);
    form->NoVideoBox->setChecked(true);
    Click("RDotBut");
    EXPECT_EQ(Sent(), V({cmd::Encode(cmd::SetRDot{"bob", "1111"}),
                         cmd::Encode(cmd::SetRDot{"bob", "1100"})}));

    // The type with its end as year, month, day; a blank list sends no end.
    form->TypeBox->setCurrentIndex(2);
    form->DayBox->setCurrentText(QStringLiteral("15"));
    form->MonthBox->setCurrentText(QStringLiteral("08"));
    form->YearBox->setCurrentText(QStringLiteral("2010"));
    Click("TypeBut");
    // Blanking the year alone drops the whole end, though day and month stay chosen.
    form->YearBox->setCurrentIndex(0);
    Click("TypeBut");
    EXPECT_EQ(Sent(), V({cmd::Encode(cmd::SetUserType{"bob", "2", "20100815"}),
                         cmd::Encode(cmd::SetUserType{"bob", "2", ""})}));

    // The colour dialog fills the panel (cancelled: unchanged); the panel's colour is sent.
    dialogs.colorAnswers = {0x123456};
    Click("SetColorBut");
    EXPECT_EQ(form->PanelColor(), 0x123456u);
    // The first dialog was offered the panel's starting colour, 0.
    EXPECT_EQ(dialogs.colorPresets, QList<quint32>{0});
    Click("SetColorBut");
    EXPECT_EQ(form->PanelColor(), 0x123456u);
    // The value is read with red in the low byte, so 0x123456 shows as red 0x56, green 0x34, blue
    // 0x12.
    EXPECT_EQ(form->ColorPanel->palette().color(QPalette::Window), QColor(0x56, 0x34, 0x12));
    Click("UpdateColorBut");
    // The panel's colour is sent in decimal: 0x123456 is 1193046.
    EXPECT_EQ(Sent(), V({cmd::Encode(cmd::SetUColor{"bob", "1193046"})}));
}

// Return in a line edit sends GetAInfo for the named user and first resets the four boxes and the
// type and date lists to their first item.
TEST_F(AdminWindowTest, EnterAnywhereResetsThenAsksForTheRecord) {
    TAdminForm* form = Opened();
    form->UserNameEdit->setText(QStringLiteral("bob"));
    for (QCheckBox* box : {form->NoTextBox, form->NoVideoBox, form->NoVoiceBox, form->NotAllBox})
        box->setChecked(true);
    form->TypeBox->setCurrentIndex(3);
    for (QComboBox* list : {form->DayBox, form->MonthBox, form->YearBox}) list->setCurrentIndex(2);
    QTest::keyClick(form->SysMsgEdit, Qt::Key_Return);
    EXPECT_EQ(Sent(), V({cmd::Encode(cmd::GetAInfo{"bob"})}));
    for (QCheckBox* box : {form->NoTextBox, form->NoVideoBox, form->NoVoiceBox, form->NotAllBox})
        EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(form->TypeBox->currentIndex(), 0);
    for (QComboBox* list : {form->DayBox, form->MonthBox, form->YearBox})
        EXPECT_EQ(list->currentIndex(), 0);

    // On another page too, and from a list.
    form->Pages->setCurrentIndex(TAdminForm::InformationPage);
    Sent();
    QTest::keyClick(form->InfoEdit, Qt::Key_Enter);
    QTest::keyClick(form->CodecList, Qt::Key_Return);
    EXPECT_EQ(Sent(), V({cmd::Encode(cmd::GetAInfo{"bob"}), cmd::Encode(cmd::GetAInfo{"bob"})}));
}

// A full record for bob, and how each field lands in the Users panel and the ban fields.
TEST_F(AdminWindowTest, UserRecordFillsThePanelAndNoKeepsThePrevious) {
    TAdminForm* form = Opened();
    cmd::RGetAInfo record{.nickname = "bob",
                          .type = "2",
                          .expiry = "15082010",
                          .rights = "0110",
                          .status = "OnLine",
                          .ip = "10.0.0.7",
                          .color = "255",
                          .room = "Lobby",
                          .group = "Talk",
                          .mac = "00-11-22-33-44-55",
                          .email = "bob@example.org",
                          .painter = "1",
                          .echo = "0"};
    // Typed before the record arrives, to show the record clears the password box.
    form->NewPassEdit->setText(QStringLiteral("typed"));
    ServerSays(cmd::Encode(record));
    EXPECT_EQ(form->BNameEdit->text(), QStringLiteral("bob"));
    EXPECT_TRUE(form->NewPassEdit->text().isEmpty());
    EXPECT_EQ(form->PanelColor(), 255u);
    EXPECT_EQ(form->GroupValue->text(), QStringLiteral("Talk"));
    EXPECT_EQ(form->RoomValue->text(), QStringLiteral("Lobby"));
    EXPECT_EQ(form->MacValue->text(), QStringLiteral("00-11-22-33-44-55"));
    EXPECT_EQ(form->BMacEdit->text(), QStringLiteral("00-11-22-33-44-55"));
    EXPECT_EQ(form->EmailValue->text(), QStringLiteral("bob@example.org"));
    EXPECT_TRUE(form->PainterBox->isChecked());
    EXPECT_FALSE(form->EchoBox->isChecked());
    // Type "2" selects the third entry, and the expiry "15082010" is read day first, while
    // commands send year first.
    EXPECT_EQ(form->TypeBox->currentText(), QStringLiteral("Moderator"));
    EXPECT_EQ(form->DayBox->currentText(), QStringLiteral("15"));
    EXPECT_EQ(form->MonthBox->currentText(), QStringLiteral("08"));
    EXPECT_EQ(form->YearBox->currentText(), QStringLiteral("2010"));
    // Index 1 is 2003, so year Y sits at index Y - 2002: 2010 at index 8.
    EXPECT_EQ(form->YearBox->currentIndex(), 2010 - 2002);
    EXPECT_EQ(form->StatusValue->text(), QStringLiteral("OnLine"));
    // Online status is shown in green (0, 128, 0); offline, further down, in red.
    EXPECT_EQ(form->StatusValue->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    EXPECT_FALSE(form->NoTextBox->isChecked());
    // Rights "0110": the video and voice boxes are checked, the text and not-all boxes are not.
    EXPECT_TRUE(form->NoVideoBox->isChecked());
    EXPECT_TRUE(form->NoVoiceBox->isChecked());
    EXPECT_FALSE(form->NotAllBox->isChecked());
    EXPECT_EQ(form->IpValue->text(), QStringLiteral("10.0.0.7"));
    EXPECT_EQ(form->BIpEdit->text(), QStringLiteral("10.0.0.7"));

    // "NO": address, status, boxes and colour change; the rest stays.
    ServerSays(cmd::Encode(cmd::RGetAInfo{.nickname = "NO"}));
    EXPECT_EQ(form->IpValue->text(), QStringLiteral("0.0.0.0"));
    EXPECT_EQ(form->StatusValue->text(), QStringLiteral("No such nickname"));
    EXPECT_FALSE(form->NoVideoBox->isChecked());
    EXPECT_FALSE(form->NoVoiceBox->isChecked());
    EXPECT_EQ(form->PanelColor(), 0u);
    EXPECT_EQ(form->GroupValue->text(), QStringLiteral("Talk"));
    EXPECT_EQ(form->RoomValue->text(), QStringLiteral("Lobby"));
    EXPECT_EQ(form->MacValue->text(), QStringLiteral("00-11-22-33-44-55"));
    EXPECT_EQ(form->EmailValue->text(), QStringLiteral("bob@example.org"));
    EXPECT_EQ(form->BNameEdit->text(), QStringLiteral("bob"));
    EXPECT_EQ(form->BIpEdit->text(), QStringLiteral("10.0.0.7"));

    // Another user without an address, an unknown type, a date out of the lists and a short
    // rights string: the ban address is emptied, the lists show no choice or their blank.
    record.nickname = "carol";
    record.ip = "";
    record.type = "7";
    record.expiry = "32132099";
    record.rights = "1";
    record.status = "OffLine";
    ServerSays(cmd::Encode(record));
    EXPECT_EQ(form->IpValue->text(), QStringLiteral("0.0.0.0"));
    EXPECT_TRUE(form->BIpEdit->text().isEmpty());
    EXPECT_EQ(form->TypeBox->currentIndex(), -1);
    for (QComboBox* list : {form->DayBox, form->MonthBox, form->YearBox})
        EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_TRUE(form->NoTextBox->isChecked());
    EXPECT_FALSE(form->NoVideoBox->isChecked());
    EXPECT_EQ(form->StatusValue->text(), QStringLiteral("OffLine"));
    EXPECT_EQ(form->StatusValue->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    // Without a type nothing is sent.
    form->UserNameEdit->setText(QStringLiteral("carol"));
    dialogs.Clear();
    Click("TypeBut");
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(dialogs.LastText(), QStringLiteral("Please select User type"));
}

// One group reply fills all three group lists with nothing chosen, and choosing in the teleport
// list asks for that group's rooms.
TEST_F(AdminWindowTest, GroupListsEachClearOnlyTheirOwnRoomList) {
    TAdminForm* form = Opened();
    ServerSays(cmd::Encode(cmd::RGetGroups{"Talk", "2"}) +
               cmd::Encode(cmd::RGetGroups{"Music", "0"}));
    for (QComboBox* list : {form->TeleGroupBox, form->DelGroupBox, form->CodecGroupBox}) {
        EXPECT_EQ(Items(list), QStringList({QStringLiteral("Talk"), QStringLiteral("Music")}));
        EXPECT_EQ(list->currentIndex(), -1);  // nothing chosen yet
    }
    Choose(form->TeleGroupBox, QStringLiteral("Talk"));
    EXPECT_EQ(Sent(), V({cmd::Encode(cmd::GetRooms{"Talk"})}));
    ServerSays(cmd::Encode(cmd::RGetRooms{"Lobby", "3", "0", "0"}) +
               cmd::Encode(cmd::RGetRooms{"Jazz", "1", "1", "0"}));
    Choose(form->TeleGroupBox, QStringLiteral("Music"));
    EXPECT_EQ(Sent(), V({cmd::Encode(cmd::GetRooms{"Music"})}));
    // Choosing Music emptied the teleport room list, so it holds only the "NO" row. The delete and
    // codec room lists were not emptied and hold the rooms of both replies.
    ServerSays(cmd::Encode(cmd::RGetRooms{"NO"}));
    EXPECT_EQ(Items(form->TeleRoomBox), QStringList{QStringLiteral("NO")});
    const QStringList both = {QStringLiteral("Lobby"), QStringLiteral("Jazz"),
                              QStringLiteral("NO")};
    EXPECT_EQ(Items(form->DelRoomBox), both);
    EXPECT_EQ(Items(form->CodecRoomBox), both);
    EXPECT_EQ(form->DelRoomBox->currentIndex(), -1);
}

// Teleport, system message, delete and codec buttons, each with its checks and the order of its
// fields.
TEST_F(AdminWindowTest, TeleportMessageDeleteAndCodec) {
    TAdminForm* form = Opened();
    ServerSays(cmd::Encode(cmd::RGetGroups{"Talk", "1"}));
    const QString selectAll = QStringLiteral("Please Select User, Groups and Rooms name");

    // Teleport needs the user, a group and a room.
    Click("MoveBut");
    Choose(form->TeleGroupBox, QStringLiteral("Talk"));
    ServerSays(cmd::Encode(cmd::RGetRooms{"Lobby", "3", "0", "0"}));
    Click("MoveBut");  // no room chosen yet
    form->TeleRoomBox->setCurrentIndex(0);
    Click("MoveBut");  // no user
    EXPECT_EQ(dialogs.Texts(), QStringList({selectAll, selectAll, selectAll}));
    EXPECT_EQ(Sent(), V({cmd::Encode(cmd::GetRooms{"Talk"})}));
    form->UserNameEdit->setText(QStringLiteral("bob"));
    Click("MoveBut");
    // MoveUser carries group, room, then user.
    EXPECT_EQ(Sent(), V({cmd::Encode(cmd::MoveUser{"Talk", "Lobby", "bob"})}));

    // An empty message only prompts; a filled one is sent as SysMsg.
    dialogs.Clear();
    Click("SysMsgBut");
    form->SysMsgEdit->setText(QStringLiteral("Server restarts at noon"));
    Click("SysMsgBut");
    EXPECT_EQ(dialogs.Texts(), QStringList{QStringLiteral("Please enter Message")});
    EXPECT_EQ(Sent(), V({cmd::Encode(cmd::SysMsg{"Server restarts at noon"})}));

    // Delete: no group; the group when no room is chosen (No, then OK); a chosen room.
    dialogs.Clear();
    Click("DelBut");
    EXPECT_EQ(dialogs.Texts(), QStringList{QStringLiteral("Please Select Groups or Rooms name")});
    form->DelGroupBox->setCurrentIndex(0);
    dialogs.Clear();
    // Four answers for four confirmations. With a group but no room, the question is about the
    // group: No, then Yes sends DelGroup. With a room chosen: No, then Yes sends DelRoom with
    // group and room.
    dialogs.confirmAnswers = {false, true, false, true};
    Click("DelBut");
    Click("DelBut");
    form->DelRoomBox->setCurrentIndex(0);
    Click("DelBut");
    Click("DelBut");
    EXPECT_EQ(dialogs.Texts(), QStringList({QStringLiteral("Delete Groups Talk with All Rooms?"),
                                            QStringLiteral("Delete Groups Talk with All Rooms?"),
                                            QStringLiteral("Delete Room Lobby ?"),
                                            QStringLiteral("Delete Room Lobby ?")}));
    EXPECT_EQ(Sent(),
              V({cmd::Encode(cmd::DelGroup{"Talk"}), cmd::Encode(cmd::DelRoom{"Talk", "Lobby"})}));
    // The "NO" of a group without rooms deletes the group.
    ServerSays(cmd::Encode(cmd::RGetRooms{"NO"}));
    // Choosing the "NO" row counts as no room, so the group is what is deleted.
    form->DelRoomBox->setCurrentText(QStringLiteral("NO"));
    dialogs.confirmAnswers = {true};
    Click("DelBut");
    EXPECT_EQ(Sent(), V({cmd::Encode(cmd::DelGroup{"Talk"})}));

    // Codec: nothing chosen sends an empty number; an item shows its text and word.
    Click("CodecBut");
    form->CodecList->setCurrentRow(7);
    EXPECT_EQ(form->CodecTitle->text(), form->CodecList->item(7)->text());
    EXPECT_EQ(form->CodecValue->text(), QStringLiteral("Speex7"));
    form->CodecGroupBox->setCurrentIndex(0);
    form->CodecRoomBox->setCurrentIndex(0);
    Click("CodecBut");
    EXPECT_EQ(Sent(), V({cmd::Encode(cmd::SetCodec{"", "", ""}),
                         cmd::Encode(cmd::SetCodec{"7", "Talk", "Lobby"})}));
}

// Turning to the Black List page sends GetBlack; the expected text is spelled out as raw bytes
// here and matches cmd::Encode(cmd::GetBlack{}) further down.
TEST_F(AdminWindowTest, BlackListPage) {
    TAdminForm* form = Opened();
    form->Pages->setCurrentIndex(TAdminForm::BlackListPage);
    EXPECT_EQ(Sent(), V({std::string("\x9A"
                                     "GetBlack\x9C\x9C")}));
    // A 26-character name and a long IPv6 address are kept whole. The second "eve" row is dropped
    // as a duplicate name, leaving two rows.
    const std::string longName(26, 'z');
    ServerSays(cmd::Encode(cmd::RGetBlack{"eve", "10.0.0.9", "15082030", "AA-BB"}) +
               cmd::Encode(cmd::RGetBlack{longName, "2001:db8::1234:5678:9abc:def0", "", ""}) +
               cmd::Encode(cmd::RGetBlack{"eve", "other", "", ""}));
    EXPECT_EQ(Rows(form->BTable, "Name"), V({"eve", longName}));
    EXPECT_EQ(form->BTable.GetAt(1, "IP"), "2001:db8::1234:5678:9abc:def0");
    EXPECT_EQ(form->BlackGrid->model()->rowCount(), 2);
    EXPECT_EQ(form->BlackGrid->model()->headerData(2, Qt::Horizontal).toString(),
              QStringLiteral("Date Expired"));
    EXPECT_TRUE(dialogs.boxes.isEmpty());

    // Replies: a new ban is announced, a listed one silently ignored.
    ServerSays(cmd::Encode(cmd::RAddBlack{"mallory", "01012031", "10.0.0.66", ""}) +
               cmd::Encode(cmd::RAddBlack{"eve", "", "", ""}) +
               cmd::Encode(cmd::REditBlack{"eve", "02022032"}) +
               cmd::Encode(cmd::REditBlack{"nobody", "02022032"}) +
               cmd::Encode(cmd::RDelBlack{longName}) + cmd::Encode(cmd::RDelBlack{"nobody"}));
    EXPECT_EQ(dialogs.Texts(),
              QStringList({QStringLiteral("User mallory has been added to the black list"),
                           QStringLiteral("The ban about eve has been successfully updated"),
                           QStringLiteral(" User ") + QString::fromStdString(longName) +
                               QStringLiteral(" has been removed from the black list")}));
    EXPECT_EQ(Rows(form->BTable, "Name"), V({"eve", "mallory"}));
    EXPECT_EQ(form->BTable.GetAt(0, "RDate"), "02022032");
    EXPECT_EQ(form->BTable.GetAt(1, "IP"), "10.0.0.66");

    // Buttons: the checks, "Edit User", then Save, Add and Remove.
    dialogs.Clear();
    // With an empty ban name, Add asks for the name; Save and Remove need "Edit User" first.
    Click("BAddBut");
    Click("BSaveBut");
    Click("BRemoveBut");
    const QString editFirst = QStringLiteral("Please press button \"Edit User\" first");
    EXPECT_EQ(dialogs.Texts(),
              QStringList({QStringLiteral("Please enter User name"), editFirst, editFirst}));
    EXPECT_TRUE(Sent().empty());
    form->BlackGrid->setCurrentIndex(form->BlackGrid->model()->index(0, 0));
    // Edit fills the ban name and the date lists from the row's date, stored day first: "02022032"
    // gives 02, 02, 2032.
    Click("BEditBut");
    EXPECT_EQ(form->BNameEdit->text(), QStringLiteral("eve"));
    EXPECT_EQ(form->BDayBox->currentText(), QStringLiteral("02"));
    EXPECT_EQ(form->BMonthBox->currentText(), QStringLiteral("02"));
    EXPECT_EQ(form->BYearBox->currentText(), QStringLiteral("2032"));
    // Save sends the date year first, "20320202". Add sends the same name and date with the
    // address and MAC typed since.
    Click("BSaveBut");
    form->BIpEdit->setText(QStringLiteral("10.1.1.1"));
    form->BMacEdit->setText(QStringLiteral("CC-DD"));
    Click("BAddBut");
    dialogs.Clear();
    // Remove asks twice: No sends nothing, Yes sends DelBlack.
    dialogs.confirmAnswers = {false, true};
    Click("BRemoveBut");
    Click("BRemoveBut");
    EXPECT_EQ(dialogs.Texts(),
              QStringList(2, QStringLiteral("Are you sure you want to lift the ban from eve ?")));
    EXPECT_EQ(Sent(), V({cmd::Encode(cmd::EditBlack{"eve", "20320202"}),
                         cmd::Encode(cmd::AddBlack{"eve", "20320202", "10.1.1.1", "CC-DD"}),
                         cmd::Encode(cmd::DelBlack{"eve"})}));

    // A row without a date leaves the lists without a choice: no date is sent.
    form->BlackGrid->setCurrentIndex(form->BlackGrid->model()->index(1, 0));
    // mallory's row loses its date; editing it chooses nothing in the date lists (-1), and Save
    // sends an empty date.
    ServerSays(cmd::Encode(cmd::REditBlack{"mallory", ""}));
    form->BlackGrid->setCurrentIndex(form->BlackGrid->model()->index(1, 0));
    Click("BEditBut");
    EXPECT_EQ(form->BDayBox->currentIndex(), -1);
    Click("BSaveBut");
    EXPECT_EQ(Sent(), V({cmd::Encode(cmd::EditBlack{"mallory", ""})}));

    // "Refresh" empties the table and asks again; so does turning to the page.
    Click("BRefreshBut");
    EXPECT_EQ(form->BTable.RecordCount(), 0u);
    EXPECT_EQ(form->BlackGrid->model()->rowCount(), 0);
    form->Pages->setCurrentIndex(TAdminForm::UsersPage);
    ServerSays(cmd::Encode(cmd::RGetBlack{"eve", "", "", ""}));
    form->Pages->setCurrentIndex(TAdminForm::BlackListPage);
    EXPECT_EQ(form->BTable.RecordCount(), 0u);
    EXPECT_EQ(Sent(), V({cmd::Encode(cmd::GetBlack{}), cmd::Encode(cmd::GetBlack{})}));
}

// Turning to the Information page sends GetInfoList, spelled out as raw bytes like GetBlack above.
TEST_F(AdminWindowTest, InformationPage) {
    TAdminForm* form = Opened();
    form->Pages->setCurrentIndex(TAdminForm::InformationPage);
    EXPECT_EQ(Sent(), V({std::string("\x9A"
                                     "GetInfoList\x9C\x9C")}));
    // Delete on an empty list: nothing asked, nothing sent.
    Click("IDeleteBut");
    EXPECT_TRUE(dialogs.boxes.isEmpty());
    EXPECT_TRUE(Sent().empty());
    Click("IAddBut");
    EXPECT_EQ(dialogs.Texts(), QStringList{QStringLiteral("Please enter Info")});

    // The repeated "Welcome" is dropped, leaving two rows.
    ServerSays(cmd::Encode(cmd::RGetInfoList{"Welcome"}) + cmd::Encode(cmd::RGetInfoList{"Rules"}) +
               cmd::Encode(cmd::RGetInfoList{"Welcome"}));
    EXPECT_EQ(Rows(form->InfoTable, "Info"), V({"Welcome", "Rules"}));
    dialogs.Clear();
    // A new entry is appended and announced, and a listed one removed and announced; a second
    // "Rules" and the unknown "Gone" are ignored without a message.
    ServerSays(cmd::Encode(cmd::RAddInfoList{"News"}) + cmd::Encode(cmd::RAddInfoList{"Rules"}) +
               cmd::Encode(cmd::RDelInfoList{"Welcome"}) + cmd::Encode(cmd::RDelInfoList{"Gone"}));
    EXPECT_EQ(dialogs.Texts(), QStringList({QStringLiteral("Info News Added OK"),
                                            QStringLiteral("Info Welcome Deleted OK")}));
    EXPECT_EQ(Rows(form->InfoTable, "Info"), V({"Rules", "News"}));

    form->InfoEdit->setText(QStringLiteral("Maintenance tonight"));
    Click("IAddBut");
    // Row 1 is "News" after "Welcome" was removed; No, then Yes sends one DelInfoList.
    form->InfoGrid->setCurrentIndex(form->InfoGrid->model()->index(1, 0));
    dialogs.Clear();
    dialogs.confirmAnswers = {false, true};
    Click("IDeleteBut");
    Click("IDeleteBut");
    EXPECT_EQ(dialogs.Texts(), QStringList(2, QStringLiteral("Delete Info News ?")));
    EXPECT_EQ(Sent(), V({cmd::Encode(cmd::AddInfoList{"Maintenance tonight"}),
                         cmd::Encode(cmd::DelInfoList{"News"})}));
    // Refresh empties the table and sends GetInfoList.
    Click("IRefreshBut");
    EXPECT_EQ(form->InfoTable.RecordCount(), 0u);
    EXPECT_EQ(Sent(), V({cmd::Encode(cmd::GetInfoList{})}));
}

TEST_F(AdminWindowTest, RepliesAreDroppedWhileTheWindowIsClosed) {
    // Closing destroys the window; processing events lets the deferred deletion run, after which
    // AdminForm is null.
    Opened()->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(AdminForm, nullptr);
    // Every kind of reply the window handles arrives while it is closed: none opens a box, and
    // none is kept for the next window.
    std::string replies;
    cmd::Append(replies, cmd::RGetAInfo{.nickname = "bob"});
    cmd::Append(replies, cmd::RGetOnLineCount{"5"});
    cmd::Append(replies, cmd::RGetBlack{"eve"});
    cmd::Append(replies, cmd::RAddBlack{"eve"});
    cmd::Append(replies, cmd::REditBlack{"eve", ""});
    cmd::Append(replies, cmd::RDelBlack{"eve"});
    cmd::Append(replies, cmd::RGetInfoList{"x"});
    cmd::Append(replies, cmd::RAddInfoList{"y"});
    cmd::Append(replies, cmd::RDelInfoList{"x"});
    cmd::Append(replies, cmd::RGetGroups{"Talk", "1"});
    cmd::Append(replies, cmd::RGetRooms{"Lobby"});
    ServerSays(replies);
    EXPECT_TRUE(dialogs.boxes.isEmpty());

    // Opened again, it starts empty.
    TAdminForm* form = Opened();
    EXPECT_EQ(form->OnLineValue->text(), QString());
    EXPECT_EQ(form->TeleGroupBox->count(), 0);
    EXPECT_EQ(form->BTable.RecordCount(), 0u);
}

// After the connection drops, pressing every button except SetColorBut, pressing Return and
// turning to the Black List page writes nothing and shows nothing, not even a prompt. The 30 Yes
// answers are there so that no confirmation would stop it.
TEST_F(AdminWindowTest, NothingIsSentOrAskedOffline) {
    TAdminForm* form = Opened();
    form->UserNameEdit->setText(QStringLiteral("bob"));
    form->BNameEdit->setText(QStringLiteral("bob"));
    form->InfoEdit->setText(QStringLiteral("x"));
    form->SysMsgEdit->setText(QStringLiteral("x"));
    ServerSays(cmd::Encode(cmd::RGetInfoList{"line"}));
    conn->Drop();
    Sent();
    dialogs.confirmAnswers = QList<bool>(30, true);
    for (QPushButton* b : form->findChildren<QPushButton*>())
        if (b->objectName() != QLatin1String("SetColorBut")) b->click();
    QTest::keyClick(form->UserNameEdit, Qt::Key_Return);
    form->Pages->setCurrentIndex(TAdminForm::BlackListPage);
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(dialogs.boxes.isEmpty());
}

// The room menu's "Ban" opens the window on the Black List page with the member's name in both
// name boxes. It sends GetGroups, GetOnLineCount, GetBlack and GetAInfo in that order.
TEST_F(AdminWindowTest, BanFromTheRoomMenuOpensTheBlackList) {
    TChatForm* room = ServerLetsIn("Lobby");
    ASSERT_NE(room, nullptr);
    ServerSays(cmd::Encode(test::PlainMember("bob", "Lobby")));
    Sent();
    // A right click on bob sets up the member menu; hiding the menu keeps the test going while the
    // menu's actions stay as the click set them.
    room->MemberClicked(room->Members()->IndexOf("bob"), Qt::RightButton);
    room->MemberMenu->hide();
    ASSERT_TRUE(room->BanItem->isVisible());
    room->BanItem->trigger();
    ASSERT_NE(AdminForm, nullptr);
    EXPECT_EQ(AdminForm->Pages->currentIndex(), TAdminForm::BlackListPage);
    EXPECT_EQ(AdminForm->UserNameEdit->text(), QStringLiteral("bob"));
    EXPECT_EQ(AdminForm->BNameEdit->text(), QStringLiteral("bob"));
    EXPECT_EQ(Sent(),
              V({cmd::Encode(cmd::GetGroups{"alice"}), cmd::Encode(cmd::GetOnLineCount{"alice"}),
                 cmd::Encode(cmd::GetBlack{}), cmd::Encode(cmd::GetAInfo{"bob"})}));
    // The record fills the ban fields.
    ServerSays(cmd::Encode(cmd::RGetAInfo{.nickname = "bob", .ip = "10.0.0.8", .mac = "EE-FF"}));
    EXPECT_EQ(AdminForm->BIpEdit->text(), QStringLiteral("10.0.0.8"));
    EXPECT_EQ(AdminForm->BMacEdit->text(), QStringLiteral("EE-FF"));
}

}  // namespace
}  // namespace tarnix::test
