// SPDX-License-Identifier: MIT
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "logon/First.h"
#include "protocol/Envelope.h"
#include "session/Res.h"
#include "session/TrayIcon.h"
#include "storage/Language.h"
#include "storage/TableFile.h"
#include "support/ClientFixture.h"

namespace tarnix::test {
namespace {

using StartupTest = ClientFixture;

TEST_F(StartupTest, FirstStartInEmptyFolderCreatesFoldersAndDefaultsAndAsksForAddr) {
    Start();
    for (const char* folder : {"Data", "WebPages", "WebPages/Images", "Favorites", "Data/Sound",
                               "Data/History", "Data/Lang", "Data/Temp", "Received Files"})
        EXPECT_TRUE(QFileInfo(Path(QLatin1String(folder))).isDir()) << folder;
    for (const char* file :
         {"Data/opt.dat", "Data/font.dat", "Data/def.skn", "Data/chat.html", "Data/msg.html"})
        EXPECT_TRUE(QFileInfo::exists(Path(QLatin1String(file)))) << file;
    // The expected default options file is exactly two CRLF-terminated lines, an empty one and
    // then "1", compared byte for byte.
    EXPECT_EQ(ReadFile(QStringLiteral("Data/opt.dat")), "\r\n1\r\n");
    // rfind with a start position of 0 can only match at the very beginning, so a result of 0
    // means the template starts with this page header, and any other result means it does not.
    EXPECT_EQ(ReadFile(QStringLiteral("Data/msg.html")).rfind("<HTML><BODY bgcolor=\"#", 0), 0u);
    // The first run keeps both options off although the file now says "save".
    EXPECT_FALSE(dm->Settings.SavePassword);
    EXPECT_EQ(dm->Settings.SavedAccountIndex, 0);

    // ASSERT rather than EXPECT, because reading boxes[0] from an empty list would index out of
    // range.
    ASSERT_EQ(dialogs.boxes.size(), 1);
    EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("Please Create file \"addr.dat\""));

    // ASSERT here skips the dereferences below when the logon form was never created.
    ASSERT_NE(FirstForm, nullptr);
    EXPECT_TRUE(FirstForm->isVisible());
    EXPECT_EQ(FirstForm->windowTitle(), QStringLiteral("TarnixChat Logon"));
    for (QWidget* w :
         {static_cast<QWidget*>(FirstForm->NameBox), static_cast<QWidget*>(FirstForm->PassEdit),
          static_cast<QWidget*>(FirstForm->NewBut), static_cast<QWidget*>(FirstForm->LoginBut)})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // With no address file, Start never asks the connection to activate.
    EXPECT_EQ(conn->activateRequests, 0);
}

TEST_F(StartupTest, ConnectsToPreferredHostOnFirstShowAndEnablesControlsWhenReady) {
    PrepareFolder(6123);
    Start();
    EXPECT_TRUE(dialogs.boxes.isEmpty());
    EXPECT_EQ(conn->activateRequests, 1);
    EXPECT_EQ(conn->Host(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(conn->Port(), 6123);

    // FinishConnect completes the pending connect. The form must then say Ready and enable its
    // login controls.
    conn->FinishConnect();
    EXPECT_EQ(FirstForm->StatusLabel->text(), QStringLiteral("Ready"));
    EXPECT_TRUE(FirstForm->LoginBut->isEnabled());
    EXPECT_TRUE(FirstForm->NameBox->isEnabled());
    EXPECT_EQ(sound.played.size(), 0u);  // no Data/Sound/Connect.wav in this folder

    // Drop loses an established connection. The form goes back to "Connecting...", disables Login
    // and starts the retry timer.
    conn->Drop();
    EXPECT_EQ(FirstForm->StatusLabel->text(), QStringLiteral("Connecting..."));
    EXPECT_FALSE(FirstForm->LoginBut->isEnabled());
    EXPECT_TRUE(dm->CheckConnectTimer.isActive());
}

// A port of 0 gives no activation and no retry timer, so the Login button stays disabled for good.
TEST_F(StartupTest, ServerPortZeroTriesNoConnection) {
    PrepareFolder(0);
    Start();
    EXPECT_EQ(conn->activateRequests, 0);
    EXPECT_FALSE(dm->CheckConnectTimer.isActive());
    EXPECT_FALSE(FirstForm->LoginBut->isEnabled());
}

TEST_F(StartupTest, ServerDownAtStartIsTriedAgainEveryTenSecondsWhileTheUserTypes) {
    PrepareFolder();
    Start();
    EXPECT_EQ(conn->activateRequests, 1);
    EXPECT_TRUE(dm->CheckConnectTimer.isActive());
    // The interval of 10000 ms matches the "every 10 seconds" text checked below.
    EXPECT_EQ(dm->CheckConnectTimer.interval(), 10000);

    // FailConnect refuses the connect. Name and password stay editable, so the user can type
    // during the retries, while Login and New stay disabled until a connection exists.
    conn->FailConnect();
    EXPECT_EQ(FirstForm->StatusLabel->text(),
              QStringLiteral("The server cannot be reached. Trying again every 10 seconds..."));
    EXPECT_TRUE(FirstForm->NameBox->isEnabled());
    EXPECT_TRUE(FirstForm->PassEdit->isEnabled());
    EXPECT_FALSE(FirstForm->LoginBut->isEnabled());
    EXPECT_FALSE(FirstForm->NewBut->isEnabled());
    FirstForm->NameBox->setEditText(QStringLiteral("alice"));
    FirstForm->PassEdit->setText(QStringLiteral("secret1"));

    // Calling the timer's handler directly does what one timeout does, without waiting ten
    // seconds, and it adds a second activation request.
    dm->CheckConnectTimerTimer();
    EXPECT_EQ(conn->activateRequests, 2);
    conn->FinishConnect();
    EXPECT_EQ(FirstForm->StatusLabel->text(), QStringLiteral("Ready"));
    EXPECT_TRUE(FirstForm->LoginBut->isEnabled());
    // Text typed while the connection was down is kept across the reconnect.
    EXPECT_EQ(FirstForm->NameBox->currentText(), QStringLiteral("alice"));
    FirstForm->LoginButClick();
    // One click on Login sends exactly one command, and it is named Login.
    EXPECT_EQ(SentNames(), std::vector<std::string>{"Login"});
}

TEST_F(StartupTest, AMissingLanguageFileFallsBackToTheEnglishTexts) {
    PrepareFolder();
    // The first line of font.dat names the language. With no Data/Lang/klingon.txt, the name
    // becomes english and the texts are read from english.txt.
    WriteFile(QStringLiteral("Data/font.dat"), "klingon\r\n1\r\nTahoma\r\n8\r\n8\r\n8\r\n10\r\n");
    Start();
    EXPECT_EQ(dm->Settings.Font.languageName, "english");
    LanguageTable english;
    FillLanguageTable(english, ReadFile(QStringLiteral("Data/Lang/english.txt")));
    // This stops the comparison below from passing on two empty strings.
    ASSERT_FALSE(english[14].empty());
    EXPECT_EQ(dm->Settings.Language[14], english[14]);
}

TEST_F(StartupTest, SavedAccountsAndSoundActionsKeepLongPasswordsAndNicknames) {
    // Files from before the wider fields: Pass 16, UserName 20.
    MemTable oldAccounts({{"Name", 32}, {"Pass", 16}, {"Country", 3}, {"Sex", 1}, {"Age", 2}});
    // The password has exactly 16 characters, the full old width, so any cut made on load would
    // show up here.
    oldAccounts.AppendValues({"alice", "0123456789abcdef", "840", "0", "30"});
    MemTable oldActions({{"UserName", 20}, {"FileName", 255}, {"Using", 1}});
    oldActions.AppendValues({"bob", "/tmp/ring.wav", "1"});
    PrepareFolder();
    ASSERT_TRUE(SaveTableFile(oldAccounts, Path(QStringLiteral("Data/user.dat")).toStdString()));
    ASSERT_TRUE(SaveTableFile(oldActions, Path(QStringLiteral("Data/Actions.dat")).toStdString()));
    // Both option lines are 1 here, unlike the first-run default. The PassEdit check after the
    // restart relies on the saved password being loaded.
    WriteFile(QStringLiteral("Data/opt.dat"), "1\r\n1\r\n");
    Start();
    EXPECT_EQ(dm->Tables.AccountTable.GetAt(0, "Pass"), "0123456789abcdef");
    EXPECT_EQ(dm->Tables.ActionTable.GetAt(0, "UserName"), "bob");

    // A long password and a 26-letter nickname now survive a save and the next start.
    const std::string longPassword = "a-password-much-longer-than-sixteen-letters";
    const std::string longNick = "abcdefghijklmnopqrstuvwxyz";
    // The reply carries a 43-character password. ServerSays feeds the encoded reply to the client
    // after FinishConnect, and the account row must then keep the password whole.
    cmd::RLogin reply = SampleLogonReply("alice");
    reply.password = longPassword;
    conn->FinishConnect();
    ServerSays(cmd::Encode(reply));
    dm->Tables.ActionTable.AppendValues({longNick, "/tmp/bell.wav", "1"});
    // The test saves the action table itself before Stop, so the restart reads the new 26-letter
    // row back from Data/Actions.dat.
    ASSERT_TRUE(SaveTableFile(dm->Tables.ActionTable,
                              Path(QStringLiteral("Data/Actions.dat")).toStdString()));
    // Stop and then Start reload from the files, so the two checks below only see what reached the
    // disk.
    Stop();
    Start();
    EXPECT_EQ(FirstForm->PassEdit->text(), QString::fromStdString(longPassword));
    EXPECT_EQ(dm->Tables.ActionTable.GetAt(1, "UserName"), longNick);
}

TEST_F(StartupTest, EnvelopeConstantsComeFromTheSettingsFileOfTheProgramFolder) {
    PrepareFolder();
    // All four constants are set in the [envelope] section. The test expects each value to be
    // taken as written.
    WriteFile(QStringLiteral("Data/envelope.ini"),
              "[envelope]\nheader_addend=70\nscramble_addend=11\noffset_min=20\noffset_max=30\n");
    Start();
    const EnvelopeConstants c = dm->Settings.Envelope;
    EXPECT_EQ(c.headerAddend, 70);
    EXPECT_EQ(c.scrambleAddend, 11);
    EXPECT_EQ(c.offsetMin, 20);
    EXPECT_EQ(c.offsetMax, 30);

    // Both directions use them: the Login decodes only with them, and a reply wrapped with
    // them is understood.
    conn->FinishConnect();
    FirstForm->NameBox->setEditText(QStringLiteral("alice"));
    FirstForm->PassEdit->setText(QStringLiteral("secret1"));
    FirstForm->LoginButClick();
    ASSERT_EQ(conn->frames.size(), 1u);
    // A frame is a fixed-size header followed by the body. The body must decode to the expected
    // prefix with the loaded constants, and must fail to do so with the defaults.
    const std::string_view body = std::string_view(conn->frames[0]).substr(FrameHeaderSize);
    EXPECT_EQ(DecodeFrameBody(body, c).rfind("\x9ALogin\x9C", 0), 0u);
    EXPECT_NE(DecodeFrameBody(body).rfind("\x9ALogin\x9C", 0), 0u);
    ServerSays(cmd::Encode(SampleLogonReply("alice")));  // wrapped with dm's constants
    EXPECT_TRUE(dm->Own.LoggedIn);
}

TEST_F(StartupTest, EnvelopeSettingsOutOfRangeOrMissingGiveTheDefaults) {
    const EnvelopeConstants d = DefaultEnvelopeConstants();
    PrepareFolder();
    // Each value is rejected: 300 for header_addend, the non-number "x", and an inverted pair with
    // min 50 above max 40. The test expects the default for all four, both ends of the pair
    // included.
    WriteFile(QStringLiteral("Data/envelope.ini"),
              "[envelope]\nheader_addend=300\nscramble_addend=x\noffset_min=50\noffset_max=40\n");
    Start();
    EXPECT_EQ(dm->Settings.Envelope.headerAddend, d.headerAddend);
    EXPECT_EQ(dm->Settings.Envelope.scrambleAddend, d.scrambleAddend);
    EXPECT_EQ(dm->Settings.Envelope.offsetMin, d.offsetMin);
    EXPECT_EQ(dm->Settings.Envelope.offsetMax, d.offsetMax);
}

TEST_F(StartupTest, ConnectSoundPlaysWhenTheFileExists) {
    PrepareFolder();
    // Any file at this path is enough. The player records the full path and does not look at the
    // four bytes.
    WriteFile(QStringLiteral("Data/Sound/Connect.wav"), "RIFF");
    Start();
    conn->FinishConnect();
    ASSERT_EQ(sound.played.size(), 1u);
    EXPECT_EQ(sound.played[0], Path(QStringLiteral("Data/Sound/Connect.wav")));
}

TEST_F(StartupTest, HotkeyFileRegistersTheMicrophoneHotkey) {
    struct Case {
        std::string file;
        bool registered;
        int key;
        int modifiers;
    };
    // Key 0 registers nothing, even with a modifier. Modifier words must be upper case: "ctrl"
    // still registers key 65, but with no modifier.
    const Case cases[] = {
        {"", false, 0, 0},
        {"0\r\nCTRL\r\n", false, 0, 0},
        {"77\r\nCTRL\r\n", true, 77, GlobalHotkey::Control},
        {"120\r\nALT\r\n", true, 120, GlobalHotkey::Alt},
        {"65\r\nSHIFT\r\n", true, 65, GlobalHotkey::Shift},
        {"65\r\nctrl\r\n", true, 65, GlobalHotkey::NoModifier},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // hotkeys gathers registrations across starts, so it is emptied before each case, and Stop
        // at the end lets the next case start fresh.
        hotkeys.clear();
        if (c.file.empty())
            QFile::remove(Path(QStringLiteral("Data/hotkey.dat")));
        else
            WriteFile(QStringLiteral("Data/hotkey.dat"), c.file);
        Start();
        ASSERT_EQ(hotkeys.size(), c.registered ? 1u : 0u);
        EXPECT_EQ(dm->Settings.HotkeyRegistered, c.registered);
        if (c.registered) {
            EXPECT_EQ(hotkeys[0].id, TResForm::MicHotkeyId);
            EXPECT_EQ(hotkeys[0].key, c.key);
            EXPECT_EQ(hotkeys[0].modifiers, c.modifiers);
        }
        Stop();
    }
}

// BeginExit does not end the session at once. It starts a one-second CloseTimer, and ExitNow
// follows when that timer runs out. Data/Temp must be empty once Stop has run.
TEST_F(StartupTest, ExitEndsAboutASecondLaterAndEmptiesTemp) {
    PrepareFolder();
    Start();
    WriteFile(QStringLiteral("Data/Temp/1.jpg"), "jpeg");
    WriteFile(QStringLiteral("Data/Temp/temp.jpg"), "jpeg");
    QSignalSpy exitSpy(dm, &TDM::ExitNow);
    dm->BeginExit();
    EXPECT_TRUE(dm->CloseTimer.isActive());
    EXPECT_EQ(dm->CloseTimer.interval(), 1000);
    EXPECT_FALSE(session->Ended());
    // wait runs the event loop for up to 3000 ms, which leaves room past the 1000 ms timer.
    ASSERT_TRUE(exitSpy.wait(3000));
    EXPECT_TRUE(session->Ended());
    Stop();
    EXPECT_TRUE(QDir(Path(QStringLiteral("Data/Temp"))).isEmpty());
}

TEST_F(StartupTest, TrayMenuHidesShowsAndExitsOnlyAfterYes) {
    PrepareFolder();
    Start();
    QMenu* menu = session->Tray().Menu();
    ASSERT_NE(menu, nullptr);
    // The menu's actions are looked up by object name, so renaming one breaks this lookup.
    auto action = [&](const char* name) { return menu->findChild<QAction*>(QLatin1String(name)); };
    ASSERT_TRUE(action("Show1") && action("Hide1") && action("Close1"));

    action("Hide1")->trigger();
    EXPECT_FALSE(FirstForm->isVisible());
    action("Show1")->trigger();
    EXPECT_TRUE(FirstForm->isVisible());

    // Answers are used in order: the first Close gets "no", which schedules nothing and leaves the
    // form shown, and the second gets "yes".
    dialogs.confirmAnswers = {false, true};
    action("Close1")->trigger();
    EXPECT_EQ(dialogs.LastText(), QStringLiteral("Are you sure you want to exit?"));
    EXPECT_FALSE(dm->CloseTimer.isActive());
    EXPECT_TRUE(FirstForm->isVisible());
    action("Close1")->trigger();
    EXPECT_TRUE(dm->CloseTimer.isActive());
}

// Closing the logon form before any logon ends the session, and the FirstForm pointer is reset to
// null.
TEST_F(StartupTest, ClosingTheLogonWindowBeforeLogonEndsTheProgram) {
    PrepareFolder();
    Start();
    FirstForm->close();
    EXPECT_TRUE(session->Ended());
    EXPECT_EQ(FirstForm, nullptr);
}

}  // namespace
}  // namespace tarnix::test
