// SPDX-License-Identifier: MIT
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "contacts/ContactTreeModel.h"
#include "contacts/Main.h"
#include "logon/First.h"
#include "support/ClientFixture.h"

namespace tarnix::test {
namespace {

// Each test starts at the logon window with the connection already up, so a Login click can send
// at once.
class LogonTest : public ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        PrepareFolder();
        Start();
        // Until the connect is finished, a click sends nothing; that case is tested separately
        // below.
        conn->FinishConnect();
    }
    void Type(const QString& nick, const QString& pass) {
        // The nickname box is an editable combo box, so the typed nickname is set as its edit
        // text.
        FirstForm->NameBox->setEditText(nick);
        FirstForm->PassEdit->setText(pass);
    }
};

TEST_F(LogonTest, NicknameAndPasswordLengthsAreChecked) {
    struct Case {
        const char* nick;
        const char* pass;
        int langText;  // 0: Login goes out
    };
    const Case cases[] = {
        {"abc", "12345", 0}, {"ab", "12345", 17}, {"abc", "1234", 18}, {"", "", 17}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nick);
        // Every case starts with no dialog boxes recorded.
        dialogs.Clear();
        Type(QString::fromLatin1(c.nick), QString::fromLatin1(c.pass));
        FirstForm->LoginButClick();
        const std::vector<Command> sent = TakeSent();
        if (c.langText == 0) {
            EXPECT_TRUE(dialogs.boxes.isEmpty());
            ASSERT_EQ(sent.size(), 1u);
            const auto login = As<cmd::Login>(sent[0]);
            EXPECT_EQ(login.nickname, c.nick);
            EXPECT_EQ(login.password, c.pass);
            // The MAC text from the settings goes out with each login.
            EXPECT_EQ(login.mac, dm->Settings.MacText);
        } else {
            EXPECT_TRUE(sent.empty());
            ASSERT_EQ(dialogs.boxes.size(), 1);
            EXPECT_EQ(dialogs.boxes[0].kind, ScriptedDialogs::Kind::Error);
            // The text has to exist, or an empty box would match an empty lookup and the check
            // would prove nothing.
            EXPECT_FALSE(dm->LangText(c.langText).isEmpty());
            EXPECT_EQ(dialogs.boxes[0].text, dm->LangText(c.langText));
        }
    }
}

// Letters whose code-page bytes would split the command or be stripped, and letters the
// code page cannot hold, are refused with a text instead of going out mangled.
TEST_F(LogonTest, NicknamesAndPasswordsThatCannotTravelAreRefused) {
    dm->Settings.Font.charset = 0;  // windows-1252
    struct Case {
        QString nick, pass;
        QString named;  // the characters the box names; empty: Login goes out
        bool refused;
    };
    // The first pair fits the code page and goes out; all the others are refused before anything
    // is sent.
    const Case cases[] = {
        {QStringLiteral("Zoë Müller"), QStringLiteral("pässwörd"), {}, false},
        {QStringLiteral("šárka"), QStringLiteral("12345"), QStringLiteral("š"), true},
        {QStringLiteral("ann©®©"), QStringLiteral("12345"), QStringLiteral("©®"), true},
        {QStringLiteral("жена"), QStringLiteral("12345"), QStringLiteral("жена"), true},
        {QStringLiteral("anna"), QStringLiteral("pass©word"), {}, true},
        {QStringLiteral("anna"), QStringLiteral("пароль"), {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nick.toStdString() + " / " + c.pass.toStdString());
        dialogs.Clear();
        Type(c.nick, c.pass);
        FirstForm->LoginButClick();
        const std::vector<Command> sent = TakeSent();
        if (!c.refused) {
            EXPECT_TRUE(dialogs.boxes.isEmpty());
            ASSERT_EQ(sent.size(), 1u);
            const auto login = As<cmd::Login>(sent[0]);
            // The nickname goes out as code-page bytes, and the password, turned back for display,
            // gives the typed text again.
            EXPECT_EQ(login.nickname, dm->FromDisplay(c.nick));
            EXPECT_EQ(dm->ToDisplay(login.password), c.pass);
            continue;
        }
        EXPECT_TRUE(sent.empty());
        ASSERT_EQ(dialogs.boxes.size(), 1);
        EXPECT_EQ(dialogs.boxes[0].kind, ScriptedDialogs::Kind::Error);
        const QString text = dialogs.boxes[0].text;
        if (c.named.isEmpty()) {
            // The password's letters are not shown.
            EXPECT_TRUE(text.contains(QStringLiteral("password")));
            EXPECT_FALSE(text.contains(QStringLiteral("©")) || text.contains(QStringLiteral("п")));
        } else {
            // "ann©®©" names "©®": each refused letter is listed once, in the order it first
            // appears.
            EXPECT_TRUE(text.contains(QStringLiteral("characters: ") + c.named))
                << text.toStdString();
        }
    }
}

TEST_F(LogonTest, EnterAnywhereLogsOnAndNothingIsSentWhileDisconnected) {
    Type(QStringLiteral("alice"), QStringLiteral("secret1"));
    QTest::keyClick(FirstForm->PassEdit, Qt::Key_Return);
    // Return in the password box sends Login just as the button does.
    EXPECT_EQ(SentNames(), std::vector<std::string>{"Login"});
    conn->Drop();
    // After the drop, the click sends nothing, and the sent list still holds only the first Login.
    FirstForm->LoginButClick();
    EXPECT_EQ(SentNames(), std::vector<std::string>{"Login"});
}

TEST_F(LogonTest, TheTwentySeventhCharacterIsCutAtOnce) {
    FirstForm->NameBox->setFocus();
    // Twenty-six letters fill the box; the twenty-seventh keystroke is refused as it comes, not
    // later at Login.
    QTest::keyClicks(FirstForm->NameBox->lineEdit(), QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
    EXPECT_EQ(FirstForm->NameBox->currentText().size(), 26);
    QTest::keyClicks(FirstForm->NameBox->lineEdit(), QStringLiteral("Q"));
    EXPECT_EQ(FirstForm->NameBox->currentText(), QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
    // The cursor stays at the end of the kept text.
    EXPECT_EQ(FirstForm->NameBox->lineEdit()->cursorPosition(), 26);
}

TEST_F(LogonTest, SavedPasswordIsStoredAndPreselectedOnTheNextStart) {
    // The click lands five pixels from the left, halfway down, on the box's check indicator.
    QTest::mouseClick(FirstForm->SaveBox, Qt::LeftButton, {},
                      QPoint(5, FirstForm->SaveBox->height() / 2));
    ASSERT_TRUE(dm->Settings.SavePassword);
    // Before any logon, the first line of opt.dat is empty, and the second holds the ticked box as
    // 1.
    EXPECT_EQ(ReadFile(QStringLiteral("Data/opt.dat")), "\r\n1\r\n");

    LogOn("alice");
    const std::string user = ReadFile(QStringLiteral("Data/user.dat"));
    EXPECT_NE(user.find("alice"), std::string::npos);
    EXPECT_NE(user.find("secret1"), std::string::npos);
    // Saved passwords are for the user's eyes only.
    EXPECT_EQ(QFile::permissions(Path(QStringLiteral("Data/user.dat"))) &
                  (QFile::ReadGroup | QFile::ReadOther),
              0);
    // The logon sets the first line to 1 as well; the second keeps the choice to save.
    EXPECT_EQ(ReadFile(QStringLiteral("Data/opt.dat")), "1\r\n1\r\n");

    Stop();
    // A fresh start reads the stored account back into the logon window.
    Start();
    EXPECT_TRUE(FirstForm->SaveBox->isChecked());
    EXPECT_EQ(FirstForm->NameBox->currentText(), QStringLiteral("alice"));
    EXPECT_EQ(FirstForm->PassEdit->text(), QStringLiteral("secret1"));
    // One saved account gives one entry in the nickname box.
    EXPECT_EQ(FirstForm->NameBox->count(), 1);

    // Unticking stores the choice; the next logon leaves the saved account as it is.
    QTest::mouseClick(FirstForm->SaveBox, Qt::LeftButton, {},
                      QPoint(5, FirstForm->SaveBox->height() / 2));
    EXPECT_EQ(ReadFile(QStringLiteral("Data/opt.dat")), "1\r\n0\r\n");
}

TEST_F(LogonTest, ChoosingASavedAccountFillsItsPassword) {
    // Each account row starts with the nickname and the password; the password field is what the
    // choice fills in.
    dm->Tables.AccountTable.AppendValues({"bob", "bobpass1", "840", "0", "20"});
    dm->Tables.AccountTable.AppendValues({"carol", "carolpass", "840", "0", "20"});
    FirstForm->NameBox->addItem(QStringLiteral("bob"));
    FirstForm->NameBox->addItem(QStringLiteral("carol"));
    // Setting the index from code emits no activated signal, so the signal is emitted by hand, as
    // a user's choice would emit it.
    FirstForm->NameBox->setCurrentIndex(1);
    emit FirstForm->NameBox->activated(1);
    EXPECT_EQ(FirstForm->PassEdit->text(), QStringLiteral("carolpass"));
}

TEST_F(LogonTest, RefusedLogonShowsTextFourteenAndChangesNothing) {
    // A bare "NO" answer to the login.
    ServerSays(BuildCommand("RLogin", {"NO"}));
    ASSERT_EQ(dialogs.boxes.size(), 1);
    EXPECT_EQ(dialogs.LastText(), dm->LangText(14));
    EXPECT_FALSE(dm->Own.LoggedIn);
    EXPECT_NE(FirstForm, nullptr);
    // The button stays enabled, so the user can try again.
    EXPECT_TRUE(FirstForm->LoginBut->isEnabled());
}

TEST_F(LogonTest, SuccessfulLogonFillsOwnStateAndOpensTheContactList) {
    LogOn("alice", "1001");
    EXPECT_TRUE(dm->Own.LoggedIn);
    EXPECT_EQ(dm->Own.OwnName, "alice");
    EXPECT_EQ(dm->Own.OwnPassword, "secret1");
    EXPECT_EQ(dm->Own.OwnCountry, "840");
    EXPECT_EQ(dm->Own.OwnType, "0");
    EXPECT_EQ(dm->Own.OwnId, "1001");
    EXPECT_EQ(dm->Servers.VoiceHost, "voice.host");
    EXPECT_EQ(dm->Servers.VoicePort, "7001");
    EXPECT_EQ(dm->Servers.VideoHost, "video.host");
    EXPECT_EQ(dm->Servers.VideoPort, "7002");
    EXPECT_TRUE(dm->Own.PaintAllowed);
    EXPECT_FALSE(dm->Own.EchoAllowed);
    EXPECT_TRUE(dm->Own.OwnRDot.noText);
    EXPECT_FALSE(dm->Own.OwnRDot.noVideo);
    EXPECT_FALSE(dm->Own.OwnRDot.noVoice);
    EXPECT_TRUE(dm->Own.OwnRDot.notAll);

    // The three requests go out together in one transmission.
    ASSERT_EQ(conn->SentTexts().size(), 1u);
    EXPECT_EQ(SentNames(), (std::vector<std::string>{"GetAllOnLine", "GetCList", "GetBInfo"}));
    // The logon window is deleted and its pointer cleared; the contact list takes its place.
    EXPECT_EQ(FirstForm, nullptr);
    EXPECT_NE(MainForm, nullptr);
    // The connection check timer runs from the logon on.
    EXPECT_TRUE(dm->CheckConnectTimer.isActive());

    const ContactRow* own =
        dm->ContactTree().FindUser(QStringLiteral("AIM"), QStringLiteral("alice"));
    ASSERT_NE(own, nullptr);
    // The own user is put into the contact tree, marked as in the contact list, with colour 255.
    EXPECT_EQ(own->inContactList, QStringLiteral("1"));
    EXPECT_EQ(own->color, 255u);
    EXPECT_EQ(dm->Tables.AUserTable.Find("Name", "alice"), 0);
    // Not saving passwords: no account file.
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("Data/user.dat"))));
}

TEST_F(LogonTest, ShortRestrictionFieldLeavesOwnRestrictions) {
    struct Case {
        const char* field;
        RestrictionDots expected;
    };
    // Each character in turn sets noText, noVideo, noVoice and notAll, with '1' meaning true and
    // anything else false: "0x1y" gives false, false, true, false, and the fifth zero of "00000"
    // is not used.
    const Case cases[] = {
        {"1111", {true, true, true, true}},
        {"101", {true, true, true, true}},  // too short: unchanged
        {"", {true, true, true, true}},
        {"0x1y", {false, false, true, false}},
        {"00000", {false, false, false, false}},
    };
    // The cases run in order on one client, so "101" and "" are checked against the flags that
    // "1111" left behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        LogOn("alice", c.field);
        EXPECT_EQ(dm->Own.OwnRDot.noText, c.expected.noText);
        EXPECT_EQ(dm->Own.OwnRDot.noVideo, c.expected.noVideo);
        EXPECT_EQ(dm->Own.OwnRDot.noVoice, c.expected.noVoice);
        EXPECT_EQ(dm->Own.OwnRDot.notAll, c.expected.notAll);
    }
}

}  // namespace
}  // namespace tarnix::test
