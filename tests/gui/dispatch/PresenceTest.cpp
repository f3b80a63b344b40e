// SPDX-License-Identifier: MIT
#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>

#include "contacts/ContactTreeModel.h"
#include "dispatch/Dispatcher.h"
#include "protocol/Envelope.h"
#include "support/CoreFixture.h"

namespace tarnix::test {
namespace {

// The fixture starts logged on as "alice", so alice is already in the online group at the start of
// every test.
class PresenceTest : public LoggedOn<CoreFixture> {
protected:
    // Builds a 10-field OnLine command: country, sex and age are fixed, fields 5 to 8 are empty,
    // the ninth is the colour and the tenth is "id-" + nick.
    static std::string OnLine(const std::string& nick, const std::string& color = "0") {
        return BuildCommand("OnLine",
                            {nick, "840", "M", "30", "", "", "", "", color, "id-" + nick});
    }
    // Looks the user up in the "AIM" group, where online users are kept. Returns null when the
    // user is not there.
    const ContactRow* Online(const char* nick) {
        return dm->ContactTree().FindUser(QStringLiteral("AIM"), QString::fromLatin1(nick));
    }
    // Looks the user up in the "PIM" group, where offline contacts are kept. Returns null when
    // absent.
    const ContactRow* Offline(const char* nick) {
        return dm->ContactTree().FindUser(QStringLiteral("PIM"), QString::fromLatin1(nick));
    }
    // Find returns a negative row when the name is not in the table, so these helpers reduce the
    // lookup to a yes or no.
    bool InOnlineTable(const char* nick) { return dm->Tables.AUserTable.Find("Name", nick) >= 0; }
    bool InOfflineTable(const char* nick) { return dm->Tables.PUserTable.Find("Name", nick) >= 0; }
};

TEST_F(PresenceTest, OfflineContactComingOnlineMovesGroupsWithTheRightMark) {
    ServerSays(BuildCommand("CLOffLine", {"bob", "id-bob"}));
    ASSERT_NE(Offline("bob"), nullptr);
    // The offline contact is stored with the contact-list mark "1".
    EXPECT_EQ(Offline("bob")->inContactList, QStringLiteral("1"));
    EXPECT_EQ(dm->Tables.PUserTable.GetAt(0, "ID"), "id-bob");

    // A plain OnLine for a known offline contact moves the row to the online group. The mark
    // becomes "0", as for any plain OnLine, and the colour string is parsed to the number 32768.
    ServerSays(OnLine("bob", "32768"));
    EXPECT_EQ(Offline("bob"), nullptr);
    EXPECT_FALSE(InOfflineTable("bob"));
    ASSERT_NE(Online("bob"), nullptr);
    EXPECT_EQ(Online("bob")->inContactList, QStringLiteral("0"));
    EXPECT_EQ(Online("bob")->color, 32768u);
    const int row = dm->Tables.AUserTable.Find("Name", "bob");
    ASSERT_GE(row, 0);
    EXPECT_EQ(dm->Tables.AUserTable.GetAt(row, "ID"), "id-bob");
    EXPECT_EQ(dm->Tables.AUserTable.GetAt(row, "Country"), "840");
    EXPECT_EQ(dm->Tables.AUserTable.GetAt(row, "Sex"), "M");
    EXPECT_EQ(dm->Tables.AUserTable.GetAt(row, "Age"), "30");

    // A CLOnLine carrying only the nickname marks the existing online row. The online count of 2
    // is alice plus bob.
    ServerSays(BuildCommand("CLOnLine", {"bob"}));
    EXPECT_EQ(Online("bob")->inContactList, QStringLiteral("1"));
    EXPECT_EQ(dm->ContactTree().UserCount(ContactTreeModel::Group::Online), 2);

    // A contact that was not online yet is added marked, and leaves the offline group.
    ServerSays(BuildCommand("CLOffLine", {"carol", "id-carol"}));
    // This CLOnLine carries the full field list, so a user who was not online yet can be created
    // from it directly.
    ServerSays(
        BuildCommand("CLOnLine", {"carol", "840", "F", "22", "", "", "", "", "0", "id-carol"}));
    ASSERT_NE(Online("carol"), nullptr);
    EXPECT_EQ(Online("carol")->inContactList, QStringLiteral("1"));
    EXPECT_EQ(Offline("carol"), nullptr);
}

// After each command is sent, the online and offline table sizes are compared with the starting
// sizes. The commands are a repeat for the own nickname, empty names, unknown names and an unknown
// command name.
TEST_F(PresenceTest, CommandsThatChangeNothing) {
    const auto before = [&] {
        return std::make_pair(dm->Tables.AUserTable.RecordCount(),
                              dm->Tables.PUserTable.RecordCount());
    };
    const auto start = before();
    for (const std::string& text :
         {OnLine("alice"), OnLine(""), BuildCommand("CLOnLine", {""}),
          BuildCommand("CLOffLine", {""}), BuildCommand("OffLine", {""}),
          BuildCommand("OffLine", {"nobody"}), BuildCommand("RDelCList", {""}),
          BuildCommand("RDelCList", {"nobody"}), BuildCommand("NoSuchCommand", {"bob"})}) {
        ServerSays(text);
        EXPECT_EQ(before(), start);
    }
    // The repeated OnLine for alice must not clear her own contact-list mark.
    EXPECT_EQ(Online("alice")->inContactList, QStringLiteral("1"));
}

// erin is put into both tables by hand. A second CLOffLine for her then changes neither table nor
// either tree group.
TEST_F(PresenceTest, OfflineContactAlreadyKnownIsLeftAloneEvenWhenAlsoOnline) {
    ServerSays(BuildCommand("CLOffLine", {"erin", "id-erin"}));
    // Both tables hold erin (a state only a server race produces).
    dm->Tables.AUserTable.AppendValues({"erin", "840", "", "F", "20", "id-erin"});
    ContactUser erin{QStringLiteral("erin"), QStringLiteral("id-erin"), {}, {}};
    dm->ContactTree().AddUserRow(QStringLiteral("AIM"), erin, QStringLiteral("0"), QString());

    ServerSays(BuildCommand("CLOffLine", {"erin", "id-erin"}));
    EXPECT_TRUE(InOnlineTable("erin"));
    EXPECT_TRUE(InOfflineTable("erin"));
    EXPECT_NE(Online("erin"), nullptr);
    EXPECT_NE(Offline("erin"), nullptr);
}

// The model must report a burst as a single change: either one rowsInserted or one modelReset. The
// test checks the sum, so either form passes.
TEST_F(PresenceTest, BurstsReachTheViewsAsOneChange) {
    QSignalSpy inserted(&dm->ContactTree(), &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&dm->ContactTree(), &QAbstractItemModel::modelReset);
    // Three users in one body, then three bodies in one read from the socket.
    ServerSays(OnLine("u1") + OnLine("u2") + OnLine("u3"));
    EXPECT_TRUE(InOnlineTable("u1") && InOnlineTable("u2") && InOnlineTable("u3"));
    EXPECT_EQ(inserted.count() + reset.count(), 1);

    inserted.clear();
    reset.clear();
    std::vector<std::string> bodies;
    for (const char* nick : {"u4", "u5", "u6"})
        bodies.push_back(WrapEnvelope(OnLine(nick)).substr(FrameHeaderSize));
    conn->DeliverRead(bodies);
    EXPECT_TRUE(InOnlineTable("u4") && InOnlineTable("u5") && InOnlineTable("u6"));
    EXPECT_EQ(inserted.count() + reset.count(), 1);
    // Once the read is handled, the model must have left its batch, or later single updates would
    // not reach the views.
    EXPECT_FALSE(dm->ContactTree().InBatch());
    // The 7 online users are alice plus u1 to u6. The group row count in the tree must match the
    // model's own count.
    EXPECT_EQ(dm->ContactTree().UserCount(ContactTreeModel::Group::Online), 7);
    EXPECT_EQ(
        dm->ContactTree().rowCount(dm->ContactTree().GroupIndex(ContactTreeModel::Group::Online)),
        7);
}

// RDelCList behaves differently by state. For an online user it only clears the mark. For an
// offline contact it removes both the tree row and the table record.
TEST_F(PresenceTest, GoingOfflineAndLeavingTheContactList) {
    ServerSays(OnLine("bob"));
    ServerSays(BuildCommand("CLOnLine", {"bob"}));
    ServerSays(BuildCommand("RDelCList", {"bob"}));  // online: the mark goes
    EXPECT_EQ(Online("bob")->inContactList, QStringLiteral("0"));
    ServerSays(BuildCommand("OffLine", {"bob"}));
    EXPECT_EQ(Online("bob"), nullptr);
    EXPECT_FALSE(InOnlineTable("bob"));

    ServerSays(BuildCommand("CLOffLine", {"dave", "id-dave"}));
    ServerSays(BuildCommand("RDelCList", {"dave"}));  // offline contact: the row goes
    EXPECT_EQ(Offline("dave"), nullptr);
    EXPECT_FALSE(InOfflineTable("dave"));

    // An online contact going offline through the contact list moves to the offline group.
    ServerSays(BuildCommand("CLOnLine", {"frank", "840", "M", "40", "", "", "", "", "0", "id-f"}));
    // A CLOffLine for a user who is online moves that user from the online group to the offline
    // group.
    ServerSays(BuildCommand("CLOffLine", {"frank", "id-f"}));
    EXPECT_EQ(Online("frank"), nullptr);
    EXPECT_NE(Offline("frank"), nullptr);
}

// The action table holds a name, a sound file and a flag. "BOB" matches bob whatever the case.
// carol's row with "0" and dave's missing file give no sound. The later CLOnLine for bob plays
// nothing, so exactly one sound is expected.
TEST_F(PresenceTest, SoundActionPlaysForItsUserWhateverTheCase) {
    WriteFile(QStringLiteral("Data/Sound/bob.wav"), "RIFF");
    const std::string file = Path(QStringLiteral("Data/Sound/bob.wav")).toStdString();
    dm->Tables.ActionTable.AppendValues({"BOB", file, "1"});
    dm->Tables.ActionTable.AppendValues({"carol", file, "0"});
    dm->Tables.ActionTable.AppendValues(
        {"dave", Path(QStringLiteral("missing.wav")).toStdString(), "1"});
    ServerSays(OnLine("bob"));
    ServerSays(OnLine("carol"));
    ServerSays(OnLine("dave"));
    ServerSays(BuildCommand("CLOnLine", {"bob"}));  // no sound for the contact-list form
    ASSERT_EQ(sound.played.size(), 1u);
    EXPECT_EQ(sound.played[0].toStdString(), file);
}

// Two keep-alives arrive: one delivered as raw bytes, one built with no fields. Each must be
// answered with a KeepAlive carrying the own nickname "alice".
TEST_F(PresenceTest, KeepAliveAnswersWithTheOwnNicknameAlsoForTheBareBody) {
    conn->Deliver(std::string("\x9Ap\x9C"));
    ServerSays(BuildCommand("p", {}));
    const std::vector<Command> sent = TakeSent();
    ASSERT_EQ(sent.size(), 2u);
    for (const Command& c : sent) EXPECT_EQ(As<cmd::KeepAlive>(c).nickname, "alice");
}

// TechMsg text is shown in a message box. Two RGetBInfo commands in one body append two ticker
// rows in order, so "second" is at row 1.
TEST_F(PresenceTest, TechMsgAndTickerLines) {
    ServerSays(BuildCommand("TechMsg", {"Server restarts at noon"}));
    EXPECT_EQ(dialogs.LastText(), QStringLiteral("Server restarts at noon"));
    ServerSays(BuildCommand("RGetBInfo", {"first"}) + BuildCommand("RGetBInfo", {"second"}));
    ASSERT_EQ(dm->Tables.InfoTable.RecordCount(), 2u);
    EXPECT_EQ(dm->Tables.InfoTable.GetAt(1, "Info"), "second");
}

// The sixth field of RSetInfo is the previous nickname. With no saved account named "nobody",
// nothing is shown and no Data/user.dat is written.
TEST_F(PresenceTest, OwnDetailsChangeOnlyForASavedAccount) {
    ServerSays(BuildCommand("RSetInfo", {"alice2", "276", "F", "31", "newpass", "nobody"}));
    EXPECT_TRUE(dialogs.boxes.isEmpty());
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("Data/user.dat"))));

    // Once a saved account "alice" exists, the reply naming "alice" as the previous nickname
    // rewrites that row's name and password, updates the own details and saves user.dat.
    dm->Tables.AccountTable.AppendValues({"alice", "secret1", "840", "0", "30"});
    dm->Own.OwnName = "alice2";
    ServerSays(BuildCommand("RSetInfo", {"alice2", "276", "F", "31", "newpass", "alice"}));
    EXPECT_EQ(dialogs.LastText(), QStringLiteral("You Info Updated"));
    EXPECT_EQ(dm->Tables.AccountTable.GetAt(0, "Name"), "alice2");
    EXPECT_EQ(dm->Tables.AccountTable.GetAt(0, "Pass"), "newpass");
    EXPECT_EQ(dm->Own.OwnPassword, "newpass");
    EXPECT_EQ(dm->Own.OwnCountry, "276");
    EXPECT_NE(ReadFile(QStringLiteral("Data/user.dat")).find("newpass"), std::string::npos);

    // An empty password field: the password was not changed, the saved one stays.
    ServerSays(cmd::Encode(cmd::RSetInfo{.nickname = "alice2",
                                         .country = "040",
                                         .sex = "F",
                                         .age = "32",
                                         .password = "",
                                         .previousNickname = "alice2"}));
    EXPECT_EQ(dm->Tables.AccountTable.GetAt(0, "Pass"), "newpass");
    EXPECT_EQ(dm->Tables.AccountTable.GetAt(0, "Country"), "040");
    EXPECT_EQ(dm->Own.OwnPassword, "newpass");
    EXPECT_NE(ReadFile(QStringLiteral("Data/user.dat")).find("newpass"), std::string::npos);
}

// A bare RLogin and an RSetInfo missing its sixth field are both dropped. No dialog appears and
// the saved password stays "secret1".
TEST_F(PresenceTest, CommandsWithFewerFieldsThanTheirTypeNeedsAreDropped) {
    // A bare logon reply and a details reply without the account to update.
    ServerSays(BuildCommand("RLogin", {}));
    dm->Tables.AccountTable.AppendValues({"alice", "secret1", "840", "0", "30"});
    ServerSays(BuildCommand("RSetInfo", {"alice", "276", "F", "31", "newpass"}));
    EXPECT_TRUE(dialogs.boxes.isEmpty());
    EXPECT_EQ(dm->Tables.AccountTable.GetAt(0, "Pass"), "secret1");
    EXPECT_EQ(dm->Own.OwnPassword, "secret1");
}

}  // namespace
}  // namespace tarnix::test
