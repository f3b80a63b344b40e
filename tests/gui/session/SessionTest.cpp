// SPDX-License-Identifier: MIT
#include <QSignalSpy>
#include <QWidget>

#include "contacts/ContactTreeModel.h"
#include "contacts/Main.h"
#include "protocol/Envelope.h"
#include "support/ClientFixture.h"

namespace tarnix::test {
namespace {

// Starts logged on as alice, with bob announced online and the sent queue drained, so each test
// counts only the commands its own steps cause.
class SessionTest : public LoggedOnFixture {
protected:
    void SetUp() override {
        LoggedOnFixture::SetUp();
        ServerSays(cmd::Encode(cmd::OnLine{.nickname = "bob",
                                           .country = "840",
                                           .sex = "M",
                                           .age = "30",
                                           .color = "0",
                                           .userId = "7"}));
        TakeSent();
    }

    // The reconnect sent one Login: alice's saved account, with this adapter address.
    void ExpectOneLogin(const std::string& mac) {
        // ASSERT_EQ here ends only this helper, not the calling test; the checks below run only
        // when exactly one command went out.
        const std::vector<Command> sent = TakeSent();
        ASSERT_EQ(sent.size(), 1u);
        const auto login = As<cmd::Login>(sent[0]);
        EXPECT_EQ(login.nickname, "alice");
        EXPECT_EQ(login.password, "secret1");
        EXPECT_EQ(login.mac, mac);
    }
};

TEST_F(SessionTest, LostConnectionEmptiesTheOnlineGroupAndLogsOnAgainByItself) {
    // A drop clears the online table and the Online group, arms the reconnect check at 10000 ms,
    // keeps the main window, and shows no box.
    conn->Drop();
    EXPECT_EQ(dm->Tables.AUserTable.RecordCount(), 0u);
    EXPECT_EQ(dm->ContactTree().UserCount(ContactTreeModel::Group::Online), 0);
    EXPECT_TRUE(dm->CheckConnectTimer.isActive());
    EXPECT_EQ(dm->CheckConnectTimer.interval(), 10000);
    EXPECT_NE(MainForm, nullptr);
    EXPECT_TRUE(dialogs.boxes.isEmpty());

    // The timer slot is called by hand; one more activate request proves the tick asked for a
    // connection, and the timer stays armed to try again.
    const int before = conn->activateRequests;
    dm->CheckConnectTimerTimer();
    EXPECT_EQ(conn->activateRequests, before + 1);
    EXPECT_TRUE(dm->CheckConnectTimer.isActive());

    // Completing the connection sends the saved account at once, with the current adapter address
    // from Settings.
    conn->FinishConnect();
    ExpectOneLogin(dm->Settings.MacText);

    // After the logon reply alice is listed again under the AIM group.
    LogOn("alice");
    EXPECT_NE(dm->ContactTree().FindUser(QStringLiteral("AIM"), QStringLiteral("alice")), nullptr);
}

TEST_F(SessionTest, WithoutAdapterAddressTheReconnectLogsOnLikeTheFirstLogon) {
    // Containers and VPN-only machines have no adapter address; the first logon went
    // without one, so does the new one.
    dm->Settings.MacText.clear();
    // With MacText empty, the Login after reconnect carries an empty mac field.
    conn->Drop();
    conn->FinishConnect();
    ExpectOneLogin("");
}

TEST_F(SessionTest, ReadsGoOnWhileABoxIsOpenAndTheTreeBatchIsClosedMeanwhile) {
    // One body: a user comes online, then a box opens. While it is open the server sends a
    // keep-alive and another user; both are handled before the box is acknowledged.
    bool batchOpenDuringBox = true;
    // These flags start at the failing value, so the test also fails if the box never opens and
    // whileOpen never runs.
    bool answeredDuringBox = false;
    bool carolShownDuringBox = false;
    dialogs.whileOpen = [&](const ScriptedDialogs::Box&) {
        batchOpenDuringBox = dm->ContactTree().InBatch();
        // The only thing sent in answer must be one command named p, showing reads and replies go
        // on while the box is modal.
        conn->Deliver(std::string("\x9Ap\x9C"));
        const std::vector<Command> sent = TakeSent();
        answeredDuringBox = sent.size() == 1 && sent[0].name == "p";
        ServerSays(cmd::Encode(cmd::OnLine{.nickname = "carol", .userId = "id-c"}));
        // Announced to the views at once, not when the box goes.
        carolShownDuringBox =
            !dm->ContactTree().InBatch() &&
            dm->ContactTree().FindUser(QStringLiteral("AIM"), QStringLiteral("carol"));
    };
    // Both commands arrive in one body; the TechMsg opens the box whose text is checked below,
    // after dave has been added.
    ServerSays(cmd::Encode(cmd::OnLine{.nickname = "dave", .userId = "id-d"}) +
               cmd::Encode(cmd::TechMsg{.text = "Maintenance at noon"}));
    EXPECT_EQ(dialogs.LastText(), QStringLiteral("Maintenance at noon"));
    EXPECT_FALSE(batchOpenDuringBox);
    EXPECT_TRUE(answeredDuringBox);
    EXPECT_TRUE(carolShownDuringBox);
    EXPECT_FALSE(dm->ContactTree().InBatch());
    EXPECT_NE(dm->ContactTree().FindUser(QStringLiteral("AIM"), QStringLiteral("dave")), nullptr);
}

TEST_F(SessionTest, ATextTooLongForOneEnvelopeIsNotSentAndTheUserIsTold) {
    // The encoded command is longer than MaxEnvelopeSize, so SendCommand refuses it: no frame is
    // written and one error box appears; a short text afterwards still goes out.
    const std::string huge(MaxEnvelopeSize, 'x');
    const std::size_t written = conn->frames.size();
    EXPECT_FALSE(dm->SendCommand(cmd::Encode(cmd::TechMsg{.text = huge})));
    EXPECT_EQ(conn->frames.size(), written);
    ASSERT_EQ(dialogs.boxes.size(), 1);
    EXPECT_EQ(dialogs.boxes[0].kind, ScriptedDialogs::Kind::Error);
    EXPECT_TRUE(dm->SendCommand(cmd::Encode(cmd::TechMsg{.text = "short"})));
}

TEST_F(SessionTest, CheckDoesNothingWhileConnected) {
    // While the connection is up, a tick of the check timer requests nothing.
    const int before = conn->activateRequests;
    dm->CheckConnectTimerTimer();
    EXPECT_EQ(conn->activateRequests, before);
}

TEST_F(SessionTest, AlreadyLoginExitsAboutASecondLaterEvenWithItsBoxOpen) {
    bool exitTimerRanWithBoxOpen = false;
    dialogs.whileOpen = [&](const ScriptedDialogs::Box&) {
        // Waiting on the spy runs the event loop while the box is open, so ExitNow has to come
        // from a timer that the box does not hold up; the wait is capped at 3000 ms.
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
    // A plain widget listed in ChatFormTable as chat4242 in Lobby is the window CloseUser has to
    // find and close.
    auto* room = new QWidget();
    room->setObjectName(QStringLiteral("chat4242"));
    room->setAttribute(Qt::WA_DeleteOnClose);
    room->show();
    dm->Tables.ChatFormTable.AppendValues({"chat4242", "Lobby", "0"});

    bool roomClosedBeforeBox = false;
    // Starts true so the check fails if the box never opens.
    bool exitStartedBeforeAck = true;
    dialogs.whileOpen = [&](const ScriptedDialogs::Box&) {
        roomClosedBeforeBox = !room->isVisible();
        exitStartedBeforeAck = dm->CloseTimer.isActive();
    };
    ServerSays(BuildCommand("CloseUser", {"Bye from the admins"}));
    EXPECT_EQ(dialogs.LastText(), QStringLiteral("Bye from the admins"));
    EXPECT_TRUE(roomClosedBeforeBox);
    EXPECT_FALSE(exitStartedBeforeAck);
    // CloseUser schedules no reconnect; CloseTimer runs only once the box is acknowledged, and
    // ExitNow follows within 3000 ms.
    EXPECT_FALSE(dm->CheckConnectTimer.isActive());
    EXPECT_TRUE(dm->CloseTimer.isActive());
    QSignalSpy spy(dm, &TDM::ExitNow);
    EXPECT_TRUE(spy.wait(3000));
}

}  // namespace
}  // namespace tarnix::test
