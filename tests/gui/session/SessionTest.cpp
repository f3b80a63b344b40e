// SPDX-License-Identifier: MIT
#include <QSignalSpy>
#include <QWidget>

#include "contacts/ContactTreeModel.h"
#include "contacts/Main.h"
#include "support/ClientFixture.h"

namespace tarnix::test {
namespace {

class SessionTest : public LoggedOnFixture {
protected:
    void SetUp() override {
        LoggedOnFixture::SetUp();
        ServerSays(BuildCommand("OnLine", {"bob", "840", "M", "30", "", "", "", "", "0", "7"}));
        TakeSent();
    }
};

TEST_F(SessionTest, LostConnectionEmptiesTheOnlineGroupAndLogsOnAgainByItself) {
    conn->Drop();
    EXPECT_EQ(dm->Tables.AUserTable.RecordCount(), 0u);
    EXPECT_EQ(dm->ContactTree().UserCount(ContactTreeModel::Group::Online), 0);
    EXPECT_TRUE(dm->CheckConnectTimer.isActive());
    EXPECT_EQ(dm->CheckConnectTimer.interval(), 10000);
    EXPECT_NE(MainForm, nullptr);
    EXPECT_TRUE(dialogs.boxes.isEmpty());

    const int before = conn->activateRequests;
    dm->CheckConnectTimerTimer();
    EXPECT_EQ(conn->activateRequests, before + 1);
    EXPECT_TRUE(dm->CheckConnectTimer.isActive());

    conn->FinishConnect();
    const std::vector<Command> sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].name, "Login");
    EXPECT_EQ(sent[0].Field(1), "alice");
    EXPECT_EQ(sent[0].Field(2), "secret1");
    EXPECT_EQ(sent[0].Field(3), dm->Settings.MacText);

    LogOn("alice");
    EXPECT_NE(dm->ContactTree().FindUser(QStringLiteral("AIM"), QStringLiteral("alice")), nullptr);
}

TEST_F(SessionTest, WithoutAdapterAddressTheReconnectStaysLoggedOff) {
    dm->Settings.MacText.clear();
    conn->Drop();
    conn->FinishConnect();
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(SessionTest, CheckDoesNothingWhileConnected) {
    const int before = conn->activateRequests;
    dm->CheckConnectTimerTimer();
    EXPECT_EQ(conn->activateRequests, before);
}

TEST_F(SessionTest, AlreadyLoginExitsAboutASecondLaterEvenWithItsBoxOpen) {
    bool exitTimerRanWithBoxOpen = false;
    dialogs.whileOpen = [&](const ScriptedDialogs::Box&) {
        QSignalSpy spy(dm, &TDM::ExitNow);
        exitTimerRanWithBoxOpen = spy.wait(3000);
    };
    ServerSays(BuildCommand("AlreadyLogin", {}));
    EXPECT_FALSE(conn->Active());
    EXPECT_EQ(
        dialogs.LastText(),
        QStringLiteral("You have been logged off as you have logged in from another location"));
    EXPECT_TRUE(exitTimerRanWithBoxOpen);
    EXPECT_TRUE(session->Ended());
}

TEST_F(SessionTest, CloseUserClosesTheRoomWindowThenExitsAfterTheBox) {
    auto* room = new QWidget();
    room->setObjectName(QStringLiteral("chat4242"));
    room->setAttribute(Qt::WA_DeleteOnClose);
    room->show();
    dm->Tables.ChatFormTable.AppendValues({"chat4242", "Lobby", "0"});

    bool roomClosedBeforeBox = false;
    bool exitStartedBeforeAck = true;
    dialogs.whileOpen = [&](const ScriptedDialogs::Box&) {
        roomClosedBeforeBox = !room->isVisible();
        exitStartedBeforeAck = dm->CloseTimer.isActive();
    };
    ServerSays(BuildCommand("CloseUser", {"Bye from the admins"}));
    EXPECT_EQ(dialogs.LastText(), QStringLiteral("Bye from the admins"));
    EXPECT_TRUE(roomClosedBeforeBox);
    EXPECT_FALSE(exitStartedBeforeAck);
    EXPECT_FALSE(dm->CheckConnectTimer.isActive());
    EXPECT_TRUE(dm->CloseTimer.isActive());
    QSignalSpy spy(dm, &TDM::ExitNow);
    EXPECT_TRUE(spy.wait(3000));
}

}  // namespace
}  // namespace tarnix::test
