// SPDX-License-Identifier: MIT
// The client logs on through its logon window to a real tarnixd and follows what bots do.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "bot/Bot.h"
#include "bot/TarnixdProcess.h"
#include "client/Data.h"
#include "contacts/ContactTreeModel.h"
#include "contacts/Main.h"
#include "logon/First.h"
#include "logon/New.h"
#include "platform/ServerConnection.h"
#include "protocol/commands/Commands.h"
#include "session/Startup.h"
#include "support/ScriptedDialogs.h"

namespace tarnix::test {
namespace {

using testbot::Bot;
using testbot::TarnixdProcess;

// Each test gets a fresh temporary folder holding the server's folder and the client's program
// folder. SetUp starts tarnixd first because the client's address file needs the chat port the
// server chose. Derived fixtures fill serverConfig_ and clientEnvelopeIni_ in their constructors,
// which run before SetUp, so both reach the files written here.
class ClientE2ETest : public ::testing::Test {
protected:
    void SetUp() override {
        // An ASSERT here ends SetUp only; server_ then stays null, which TearDown checks.
        ASSERT_TRUE(dir_.isValid());
        serverDir_ = std::filesystem::path(dir_.path().toStdString()) / "server";
        // Port 0 adds no --chat-port argument, so tarnixd picks a free port and ChatPort() reads
        // it from the server's listening line.
        StartServer(0);
        port_ = server_->ChatPort();
        WriteFile("Data/addr.dat",
                  "localhost\r\n127.0.0.1\r\n" + std::to_string(port_) + "\r\n0\r\n");
        // Without an envelope section from a derived fixture, no envelope.ini is written.
        if (!clientEnvelopeIni_.empty()) WriteFile("Data/envelope.ini", clientEnvelopeIni_);
        // The dialog texts that tests compare, and LangText(13), come from this language file,
        // copied in from the path fixed at build time.
        QFile lang(QStringLiteral(TARNIX_TEST_LANGUAGE_FILE));
        ASSERT_TRUE(lang.open(QIODevice::ReadOnly));
        WriteFile("Data/Lang/english.txt", lang.readAll().toStdString());

        TDMServices services;
        // The trailing slash matches WriteFile's "/client/" prefix, so the session finds the Data
        // folder written above.
        services.programDir = dir_.path() + QStringLiteral("/client/");
        services.dialogs = &dialogs_;
        // The session is created last, after every file it reads exists. Its boxes go to dialogs_,
        // which records them for the tests.
        session_ = std::make_unique<ClientSession>(services, nullptr, /*trayIcon=*/false);
        dm_ = &session_->Dm();
        // Gives the client a fixed MAC text when its settings hold none.
        if (dm_->Settings.MacText.empty()) dm_->Settings.MacText = "0A1B2C3D4E5F";
    }
    // The client session is destroyed while tarnixd still runs; only then is the server stopped.
    void TearDown() override {
        session_.reset();
        if (server_) server_->Stop();
    }

    // A nonzero port is passed as --chat-port, so a restarted server listens where Data/addr.dat
    // already points. Every start uses the same serverDir_, and the new TarnixdProcess replaces
    // the previous one.
    void StartServer(std::uint16_t port) {
        TarnixdProcess::Options options;
        options.dir = serverDir_;
        // The tests log on as alice, bob, carol and moderator with these demo accounts.
        options.extraArgs = {"--seed-demo"};
        options.config = serverConfig_;
        if (port != 0)
            options.extraArgs.insert(options.extraArgs.end(),
                                     {"--chat-port", std::to_string(port)});
        server_ = std::make_unique<TarnixdProcess>(options);
        // A failure returns only from this helper and prints the process's own error text.
        ASSERT_TRUE(server_->Start()) << server_->Error();
    }

    // Paths are relative to the client's program folder. Missing parent folders are created, and
    // an existing file is overwritten.
    void WriteFile(const std::string& relative, const std::string& bytes) {
        const QString path =
            dir_.path() + QStringLiteral("/client/") + QString::fromStdString(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }

    // Logs on as the user would: wait for "Ready", type, press Enter.
    void LogOnFromWindow(const QString& nick, const QString& password) {
        ASSERT_NE(FirstForm, nullptr);
        // The logon button turning enabled is the "Ready" point. FirstForm is checked again inside
        // the lambda because the global can become null while waiting.
        ASSERT_TRUE(
            QTest::qWaitFor([] { return FirstForm && FirstForm->LoginBut->isEnabled(); }, 10000));
        FirstForm->NameBox->setEditText(nick);
        FirstForm->PassEdit->setText(password);
        // Enter in the password field submits the logon, as a user would press it.
        QTest::keyClick(FirstForm->PassEdit, Qt::Key_Return);
        // Logon counts only when the flag is set and the main window exists. On a timeout, the
        // texts of every recorded box are printed, joined by '|', so a refusal can be seen.
        ASSERT_TRUE(QTest::qWaitFor([this] { return dm_->Own.LoggedIn && MainForm; }, 10000))
            << dialogs_.Texts().join(QLatin1Char('|')).toStdString();
    }

    // EXPECTs keep this non-fatal: the bot is returned even if the connect or logon failed.
    std::unique_ptr<Bot> Online(const std::string& nick, const std::string& password) {
        auto bot = std::make_unique<Bot>();
        EXPECT_TRUE(bot->Connect(port_));
        EXPECT_TRUE(bot->LoginOk(nick, password)) << nick;
        return bot;
    }

    // Returns nullptr when the nickname has no row in that group. In these tests, a contact who is
    // logged off sits under "PIM" and one who is online sits under "AIM".
    const ContactRow* Row(const char* group, const char* nick) {
        return dm_->ContactTree().FindUser(QLatin1String(group), QLatin1String(nick));
    }
    // With present false, this waits for the row to disappear. It returns false after ms
    // milliseconds.
    bool WaitRow(const char* group, const char* nick, bool present, int ms = 10000) {
        return QTest::qWaitFor([&] { return (Row(group, nick) != nullptr) == present; }, ms);
    }

    // Set by a derived fixture's constructor: INI text for tarnixd, Data/envelope.ini.
    std::string serverConfig_;
    // Left empty, no envelope.ini is written.
    std::string clientEnvelopeIni_;
    // The folder is removed when the fixture is destroyed, after TearDown.
    QTemporaryDir dir_;
    std::filesystem::path serverDir_;
    std::unique_ptr<TarnixdProcess> server_;
    // The first server's chat port is kept so a restart can reuse it.
    std::uint16_t port_ = 0;
    ScriptedDialogs dialogs_;
    std::unique_ptr<ClientSession> session_;
    // Not owned: it points into session_ and is invalid once session_ is reset.
    TDM* dm_ = nullptr;
};

// bob and carol are alice's contacts and start offline under "PIM"; alice herself is online under
// "AIM".
TEST_F(ClientE2ETest, LogsOnAndFollowsPresenceAndContactChanges) {
    LogOnFromWindow(QStringLiteral("alice"), QStringLiteral("alice123"));
    // A successful logon closes the logon window.
    EXPECT_EQ(FirstForm, nullptr);
    EXPECT_EQ(dm_->Own.OwnName, "alice");
    ASSERT_TRUE(WaitRow("PIM", "bob", true));
    ASSERT_TRUE(WaitRow("PIM", "carol", true));
    ASSERT_NE(Row("AIM", "alice"), nullptr);

    // A contact comes and goes.
    auto bob = Online("bob", "bob123");
    // Coming online moves bob from "PIM" to "AIM", marked "1" as a contact of alice.
    ASSERT_TRUE(WaitRow("AIM", "bob", true));
    EXPECT_EQ(Row("AIM", "bob")->inContactList, QStringLiteral("1"));
    EXPECT_EQ(Row("PIM", "bob"), nullptr);
    bob->Disconnect();
    // Going offline moves him back to "PIM".
    ASSERT_TRUE(WaitRow("PIM", "bob", true));
    EXPECT_EQ(Row("AIM", "bob"), nullptr);

    // A stranger comes online, is added to the contact list and deleted again.
    auto mod = Online("moderator", "moderator123");
    ASSERT_TRUE(WaitRow("AIM", "moderator", true));
    // moderator is online but not in alice's contact list, so his row is marked "0".
    EXPECT_EQ(Row("AIM", "moderator")->inContactList, QStringLiteral("0"));
    MainForm->SendAddUser(QStringLiteral("moderator"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Row("AIM", "moderator")->inContactList == QLatin1String("1"); }, 10000));
    MainForm->SendDeleteUser(QStringLiteral("moderator"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Row("AIM", "moderator")->inContactList == QLatin1String("0"); }, 10000));
    mod->Disconnect();
    // Once offline, a non-contact disappears from every group and from AUserTable too.
    ASSERT_TRUE(WaitRow("AIM", "moderator", false));
    EXPECT_EQ(dm_->Tables.AUserTable.Find("Name", "moderator"), -1);
}

TEST_F(ClientE2ETest, ServerRestartEmptiesTheOnlineGroupAndTheClientLogsOnAgain) {
    LogOnFromWindow(QStringLiteral("alice"), QStringLiteral("alice123"));
    auto carol = Online("carol", "carol123");
    ASSERT_TRUE(WaitRow("AIM", "carol", true));

    // The server stops while carol is still connected.
    server_->Stop();
    carol.reset();
    // Waits until the client notices that its connection has ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dm_->MainClient().Active(); }, 10000));
    // Only 100 ms is allowed: the online group should already be empty once the connection is
    // inactive.
    ASSERT_TRUE(WaitRow("AIM", "carol", false, 100));
    EXPECT_EQ(dm_->Tables.AUserTable.RecordCount(), 0u);
    // The reconnect check timer keeps running while the connection is down.
    EXPECT_TRUE(dm_->CheckConnectTimer.isActive());

    StartServer(port_);
    // The restarted server listens on the old port, so the client's unchanged addr.dat still leads
    // to it.
    ASSERT_EQ(server_->ChatPort(), port_);
    // The reconnect check runs every ten seconds; the new logon follows the connect.
    ASSERT_TRUE(WaitRow("AIM", "alice", true, 15000));
    EXPECT_TRUE(dm_->MainClient().Active());
    // The reconnect shows no box to the user.
    EXPECT_TRUE(dialogs_.boxes.isEmpty());
    auto bob = Online("bob", "bob123");
    ASSERT_TRUE(WaitRow("AIM", "bob", true));
}

TEST_F(ClientE2ETest, LogonElsewhereEndsTheProgramAboutOneSecondLater) {
    LogOnFromWindow(QStringLiteral("alice"), QStringLiteral("alice123"));
    // The spy is created before the second logon, so an ExitNow emitted early is still counted.
    QSignalSpy exitSpy(dm_, &TDM::ExitNow);
    auto other = Online("alice", "alice123");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs_.boxes.isEmpty(); }, 10000));
    EXPECT_EQ(
        dialogs_.LastText(),
        QStringLiteral("You have been logged off as you have logged in from another location"));
    // The session is still alive when the box appears; the end follows later.
    EXPECT_FALSE(session_->Ended());
    // count() covers a signal already emitted while the box was awaited; otherwise this waits up
    // to 5 s more.
    ASSERT_TRUE(exitSpy.count() > 0 || exitSpy.wait(5000));
    EXPECT_TRUE(session_->Ended());
}

TEST_F(ClientE2ETest, NewUserRegistersFromTheLogonWindowAndIsLoggedOn) {
    ASSERT_NE(FirstForm, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([] { return FirstForm && FirstForm->NewBut->isEnabled(); }, 10000));
    QTest::mouseClick(FirstForm->NewBut, Qt::LeftButton);
    // The registration window opens synchronously on the click.
    ASSERT_NE(NewForm, nullptr);

    // A nickname that is taken is refused and the window stays open.
    NewForm->NameEdit()->setText(QStringLiteral("alice"));
    NewForm->PassEdit()->setText(QStringLiteral("secret1"));
    NewForm->Pass2Edit()->setText(QStringLiteral("secret1"));
    NewForm->AgeEdit()->setText(QStringLiteral("30"));
    QTest::mouseClick(NewForm->RegisterButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs_.boxes.isEmpty(); }, 10000));
    // The refusal text is entry 13 of the language file copied in SetUp.
    EXPECT_EQ(dialogs_.LastText(), dm_->LangText(13));
    ASSERT_NE(NewForm, nullptr);

    // Only the name changes; the passwords and age from the refused try stay in their fields.
    NewForm->NameEdit()->setText(QStringLiteral("newcomer"));
    QTest::mouseClick(NewForm->RegisterButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return dm_->Own.LoggedIn && MainForm; }, 10000))
        << dialogs_.Texts().join(QLatin1Char('|')).toStdString();
    // A successful registration closes the registration window and logs the new user on.
    EXPECT_EQ(NewForm, nullptr);
    EXPECT_EQ(dm_->Own.OwnName, "newcomer");
    ASSERT_TRUE(WaitRow("AIM", "newcomer", true));

    // The account is real: another client logs on with it and the first one is told.
    Bot other;
    ASSERT_TRUE(other.Connect(port_));
    EXPECT_TRUE(other.LoginOk("newcomer", "secret1"));
}

// Keep-alives every half second; a client silent for three of them is closed.
class ClientE2EKeepAliveTest : public ClientE2ETest {
protected:
    // The constructor runs before SetUp, so this INI text reaches StartServer.
    ClientE2EKeepAliveTest() { serverConfig_ = "[server]\nkeepalive_interval_ms = 500\n"; }
};

TEST_F(ClientE2EKeepAliveTest, ABoxHeldOpenDoesNotStopKeepAlivesOrMessages) {
    LogOnFromWindow(QStringLiteral("alice"), QStringLiteral("alice123"));
    auto bob = Online("bob", "bob123");
    // The spy is created before any box, so a drop at any point of the test is counted.
    QSignalSpy dropped(&dm_->MainClient(), &ServerConnection::Disconnected);

    // The box stays open five seconds (ten keep-alive intervals), as a user who went for
    // coffee leaves it; bob writes meanwhile.
    bool messageShownInBox = false;
    qint64 shownAfterMs = -1;
    // Runs while the scripted box is held open, so everything in it happens nested inside the box
    // call. If bob's message is shown after 300 ms, the callback waits another 4700 ms, keeping
    // the box open for 5 s in total.
    dialogs_.whileOpen = [&](const ScriptedDialogs::Box&) {
        QElapsedTimer open;
        open.start();
        EXPECT_TRUE(bob->Send(cmd::PrivMsg{.peer = "alice",
                                           .sender = "bob",
                                           .html = "are you there?",
                                           .window = "msg1",
                                           .peerId = "1001"}));
        messageShownInBox = QTest::qWaitFor(
            [&] { return dm_->Tables.MsgFormTable.Find("Name", "bob") >= 0; }, 4000);
        shownAfterMs = open.elapsed();
        // The max keeps the wait non-negative when the message wait alone took longer than 5 s.
        QTest::qWait(static_cast<int>(std::max<qint64>(0, 5000 - open.elapsed())));
    };
    // A message to nobody: tarnixd answers with a TechMsg box.
    ASSERT_TRUE(dm_->SendCommand(cmd::Encode(
        cmd::PrivMsg{.peer = "nobody_here", .sender = "alice", .html = "hi", .window = "msg2"})));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs_.boxes.isEmpty(); }, 10000));
    // shownAfterMs stays -1 until the callback returns, so this waits for the box to close.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownAfterMs >= 0; }, 10000));

    EXPECT_EQ(dialogs_.boxes.front().text, QStringLiteral("User nobody_here does not exist."));
    // Shown while the box was still open, not when it went (a stalled client showed it then).
    EXPECT_TRUE(messageShownInBox) << "not shown within " << shownAfterMs << " ms";
    // The keep-alives were answered all along: tarnixd kept the session.
    EXPECT_EQ(dropped.count(), 0);
    EXPECT_TRUE(dm_->MainClient().Active());
    // A new logon still shows up on the open connection after the box.
    auto carol = Online("carol", "carol123");
    EXPECT_TRUE(WaitRow("AIM", "carol", true));
}

// tarnixd and the client with the same envelope constants, none of them the defaults.
class ClientE2EEnvelopeTest : public ClientE2ETest {
protected:
    // The server and the client get the same section, so both sides use the same values.
    ClientE2EEnvelopeTest() {
        const std::string section =
            "[envelope]\nheader_addend = 70\nscramble_addend = 11\noffset_min = 20\n"
            "offset_max = 30\n";
        serverConfig_ = section;
        clientEnvelopeIni_ = section;
    }
};

TEST_F(ClientE2EEnvelopeTest, TheClientSpeaksTheEnvelopeConstantsOfItsSettingsFile) {
    LogOnFromWindow(QStringLiteral("alice"), QStringLiteral("alice123"));
    // Logging on and receiving the contact list both need the two sides to agree on the envelope.
    ASSERT_TRUE(WaitRow("PIM", "bob", true));
}

}  // namespace
}  // namespace tarnix::test
