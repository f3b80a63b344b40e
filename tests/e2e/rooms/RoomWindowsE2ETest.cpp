// SPDX-License-Identifier: MIT
// The room windows end to end: a real tarnixd, the client in this process on its real server
// connection (user alice), protocol bots as the other members. What the bots alone prove
// about the server's rooms is in tests/e2e/server/RoomsE2ETest.cpp; here the windows make
// and read the commands.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>

#include "bot/Bot.h"
#include "bot/TarnixdProcess.h"
#include "logon/First.h"
#include "messages/ConversationView.h"
#include "messages/HtmlView.h"
#include "platform/ServerConnection.h"
#include "protocol/commands/Commands.h"
#include "rooms/Chat.h"
#include "rooms/InviteRoom.h"
#include "rooms/List.h"
#include "rooms/MemberModel.h"
#include "rooms/NewRoom.h"
#include "rooms/RoomText.h"
#include "rooms/RoomWindows.h"
#include "session/Startup.h"
#include "support/LiveClientTest.h"
#include "support/WaitUntil.h"

namespace tarnix::test {
namespace {

using testbot::Bot;
using testbot::TarnixdProcess;

class RoomWindowsE2ETest : public LiveClientTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartServer());
        ASSERT_NO_FATAL_FAILURE(StartClientAsAlice(0));

        bob_ = std::make_unique<Bot>();
        ASSERT_TRUE(bob_->Connect(server_->ChatPort()));
        ASSERT_TRUE(bob_->LoginOk("bob", "bob123"));
    }

    void TearDown() override {
        session_.reset();
        bob_.reset();
        LiveClientTest::TearDown();
    }

    // The bot enters a room; true once the server let it in.
    static bool Enters(Bot& bot, const std::string& group, const std::string& room,
                       const std::string& password = "") {
        bot.Send(cmd::JoinRoom{bot.Nick(), group, room, password, "0", ""});
        return Gets<cmd::RJoinRoom>(bot, [&](const auto& r) { return r.room == room; }).has_value();
    }

    // The bot makes a locked room in "General" and enters it.
    void BobMakesLockedRoom(const std::string& room, const std::string& password) {
        bob_->Send(cmd::NewRoom{"General", room, password, "bob", "0", ""});
        const auto made = Gets<cmd::RNewRoom>(*bob_);
        ASSERT_TRUE(made);
        ASSERT_EQ(made->result, "OK");
        ASSERT_TRUE(Enters(*bob_, "General", room, password));
    }

    // The room window alice has open for the room, once it is there.
    TChatForm* WindowOf(const std::string& room) {
        TChatForm* form = nullptr;
        WaitUntil([&] {
            form = CurrentChatForm(*dm_);
            return form && form->RoomName == room;
        });
        return form && form->RoomName == room ? form : nullptr;
    }

    // Members listed in the tree, in display order.
    static std::vector<std::string> Listed(const TChatForm& form) {
        std::vector<std::string> names;
        for (int i = 0; i < form.Members()->ListedCount(); ++i)
            names.push_back(form.Members()->RowAt(i)->nickname);
        return names;
    }

    static bool HasLine(const TChatForm& form, std::string_view text) {
        const ViewLineList& lines = form.View()->Lines();
        for (std::size_t i = 0; i < lines.Size(); ++i)
            if (lines.At(i).find(text) != std::string::npos) return true;
        return false;
    }

    // The groups window with the rooms of "General" listed.
    TListForm* GroupsWindowOnGeneral() {
        session_->Hooks().showGroups();
        TListForm* list = ListForm;
        EXPECT_NE(list, nullptr);
        if (!list) return nullptr;
        EXPECT_TRUE(WaitUntil([&] { return list->GroupsTable.Find("Name", "General") >= 0; }));
        list->GroupsGrid->selectRow(list->GroupsTable.Find("Name", "General"));
        list->JoinClick();
        EXPECT_TRUE(WaitUntil([&] { return list->RoomsShown(); }));
        return list;
    }

    std::unique_ptr<Bot> bob_;
};

// alice makes a locked room from the create-room window and is in it at once; bob needs
// the password; lines go both ways with their smileys and links.
TEST_F(RoomWindowsE2ETest, LockedRoomFromTheCreateWindowThenPasswordAndLinesBothWays) {
    session_->Hooks().showCreateRoom();
    ASSERT_NE(NewRForm, nullptr);
    TNewRForm* create = NewRForm;
    ASSERT_TRUE(WaitUntil([&] { return create->GroupBox->findText("General") >= 0; }));
    create->GroupBox->setCurrentIndex(create->GroupBox->findText("General"));
    create->NameEdit->setText(QStringLiteral("Den"));
    create->LockedBox->setChecked(true);
    create->PassEdit->setText(QStringLiteral("secret1"));
    create->OkClick();
    TChatForm* form = WindowOf("Den");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(NewRForm, nullptr);
    EXPECT_TRUE(form->IsRoomOwner);
    EXPECT_EQ(form->GroupName, "General");
    ASSERT_TRUE(WaitUntil([&] { return Listed(*form) == std::vector<std::string>{"alice"}; }));

    // The others see the room locked; a wrong password keeps bob out.
    bob_->Send(cmd::GetRooms{"General"});
    const auto listed =
        Gets<cmd::RGetRooms>(*bob_, [](const cmd::RGetRooms& r) { return r.room == "Den"; });
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->lock, "1");
    bob_->Send(cmd::JoinRoom{"bob", "General", "Den", "guess", "0", ""});
    ASSERT_TRUE(Gets<cmd::RJoinRNO>(*bob_));
    EXPECT_EQ(Listed(*form), std::vector<std::string>{"alice"});
    ASSERT_TRUE(Enters(*bob_, "General", "Den", "secret1"));
    ASSERT_TRUE(WaitUntil([&] { return Listed(*form).size() == 2; }));
    EXPECT_EQ(Listed(*form), (std::vector<std::string>{"alice", "bob"}));
    EXPECT_EQ(form->Members()->Find("alice")->owner, true);

    // alice writes: bob gets the header, the smiley code and the link; alice sees her own
    // line only when the server relays it.
    form->SendMemo->setPlainText(QStringLiteral("hi |01 http://example.com/x"));
    form->SendButClick();
    const auto line = Gets<cmd::ChatMsg>(*bob_);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->room, "Den");
    EXPECT_EQ(line->sender, "alice");
    EXPECT_TRUE(HasRoomTextHeader(line->html, "alice")) << line->html;
    EXPECT_NE(line->html.find("hi |01 <a href=\"http://example.com/x\""), std::string::npos)
        << line->html;
    ASSERT_TRUE(WaitUntil([&] { return HasLine(*form, "example.com/x"); }));
    EXPECT_NE(form->View()->Lines().At(0).find("smiles/Smile1.gif"), std::string::npos);

    // bob writes: his line arrives with the smiley as a picture and the link clickable.
    bob_->Send(
        cmd::ChatMsg{"Den", "bob",
                     RoomTextHtml("hello |05 <a href=\"http://b.example/\">http://b.example/</a>",
                                  "#000000", "bob", OutgoingStyle{})});
    ASSERT_TRUE(WaitUntil([&] { return HasLine(*form, "hello"); }));
    const std::string& shown = form->View()->Lines().At(1);
    EXPECT_NE(shown.find("smiles/Smile5.gif"), std::string::npos) << shown;
    const QTextDocument* bobsLine = form->ChMemo->LineDocument(1);
    ASSERT_NE(bobsLine, nullptr);
    EXPECT_TRUE(bobsLine->toHtml().contains(QStringLiteral("http://b.example/")));
    EXPECT_TRUE(bobsLine->toPlainText().contains(QStringLiteral("bob: hello")));
    EXPECT_TRUE(dialogs_.boxes.isEmpty());
}

// bob invites alice to his locked room: she types the password in the invitation and is in.
TEST_F(RoomWindowsE2ETest, InvitationWithPasswordEntersTheRoom) {
    BobMakesLockedRoom("Den", "secret1");
    bob_->Send(cmd::Invite{"alice", "bob", "General", "Den"});
    ASSERT_TRUE(WaitUntil([&] { return InviteForm && InviteForm->isVisible(); }));
    TInviteForm* invitation = InviteForm;
    EXPECT_TRUE(invitation->Receiving());
    EXPECT_EQ(invitation->FromLabel->text(), QStringLiteral("bob"));
    EXPECT_EQ(invitation->GroupLabel->text(), QStringLiteral("General"));
    EXPECT_EQ(invitation->RoomLabel->text(), QStringLiteral("Den"));
    invitation->PassEdit->setText(QStringLiteral("secret1"));
    invitation->ReceiveOkClick();

    TChatForm* form = WindowOf("Den");
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->IsRoomOwner);
    ASSERT_TRUE(Gets<cmd::ChatOnLine>(*bob_, [](const auto& m) { return m.nickname == "alice"; }));
    ASSERT_TRUE(WaitUntil([&] { return Listed(*form).size() == 2; }));
    EXPECT_EQ(Listed(*form), (std::vector<std::string>{"bob", "alice"}));
    // The invitation closes itself a second after its OK.
    EXPECT_TRUE(WaitUntil([&] { return InviteForm == nullptr; }, 3000));
    EXPECT_TRUE(dialogs_.boxes.isEmpty());
}

// A member whose connection drops leaves alice's member list; the room stays.
TEST_F(RoomWindowsE2ETest, AMembersDroppedConnectionTakesItFromTheList) {
    TListForm* list = GroupsWindowOnGeneral();
    ASSERT_NE(list, nullptr);
    const int lobby = list->RoomsTable.Find("Name", "Lobby");
    ASSERT_GE(lobby, 0);
    list->RoomsGrid->selectRow(lobby);
    list->JoinClick();
    TChatForm* form = WindowOf("Lobby");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(ListForm, nullptr);  // the room window closes the groups window
    ASSERT_TRUE(Enters(*bob_, "General", "Lobby"));
    ASSERT_TRUE(WaitUntil([&] { return form->Members()->Knows("bob"); }));

    bob_.reset();
    ASSERT_TRUE(WaitUntil([&] { return !form->Members()->Knows("bob"); }));
    EXPECT_EQ(Listed(*form), std::vector<std::string>{"alice"});
    EXPECT_EQ(form->UserTable.Find("Name", "bob"), -1);
    EXPECT_FALSE(form->HasLeft());
}

// alice entered bob's locked room from the groups window's password panel. Her connection
// drops; the client logs on again by itself and the open window enters the room again with
// the password she typed, its members asked afresh.
TEST_F(RoomWindowsE2ETest, AfterTheConnectionDropsTheOpenWindowEntersAgainWithItsPassword) {
    BobMakesLockedRoom("Den", "secret1");
    TListForm* list = GroupsWindowOnGeneral();
    ASSERT_NE(list, nullptr);
    const int den = list->RoomsTable.Find("Name", "Den");
    ASSERT_GE(den, 0);
    list->RoomsGrid->selectRow(den);
    list->JoinClick();
    ASSERT_TRUE(list->PassPanel->isVisible());
    list->PassEdit->setText(QStringLiteral("secret1"));
    list->PasswordOkClick();
    TChatForm* form = WindowOf("Den");
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(Gets<cmd::ChatOnLine>(*bob_, [](const auto& m) { return m.nickname == "alice"; }));
    ASSERT_TRUE(WaitUntil([&] { return Listed(*form).size() == 2; }));

    // The reconnect check comes sooner than every ten seconds here.
    dm_->CheckConnectTimer.setInterval(200);
    dm_->MainClient().SetActive(false);
    ASSERT_TRUE(Gets<cmd::ChatOffLine>(*bob_, [](const auto& m) { return m.nickname == "alice"; }));
    ASSERT_TRUE(Gets<cmd::ChatOnLine>(*bob_, [](const auto& m) { return m.nickname == "alice"; }));
    ASSERT_TRUE(WaitUntil([&] { return Listed(*form).size() == 2; }));
    EXPECT_EQ(Listed(*form), (std::vector<std::string>{"bob", "alice"}));
    EXPECT_EQ(CurrentChatForm(*dm_), form);
    EXPECT_EQ(dm_->Tables.ChatFormTable.RecordCount(), 1u);
    EXPECT_TRUE(dialogs_.boxes.isEmpty()) << dialogs_.LastText().toStdString();

    // The room works as before: bob's line reaches the window.
    bob_->Send(cmd::ChatMsg{"Den", "bob", RoomTextHeader("#000000", "bob") + "welcome back"});
    EXPECT_TRUE(WaitUntil([&] { return HasLine(*form, "welcome back"); }));
}

}  // namespace
}  // namespace tarnix::test
