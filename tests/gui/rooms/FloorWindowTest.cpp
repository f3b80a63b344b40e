// SPDX-License-Identifier: MIT
// Floor control and moderation in the room window offscreen against the in-memory server:
// the talk and hand buttons per voice type, the moderators' menu, and what the server's
// restrictions, kicks and closings do to the windows.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>

#include "messages/ConversationView.h"
#include "messages/Msg.h"
#include "protocol/commands/Commands.h"
#include "rooms/Chat.h"
#include "rooms/MemberModel.h"
#include "rooms/RoomWindows.h"
#include "support/ClientFixture.h"
#include "voice/MediaConnection.h"
#include "voice/VoiceCapture.h"

namespace tarnix::test {
namespace {

// Fixture for the room window tests: it enters rooms through the in-memory server, feeds member
// lists and floor commands, and reads back what the client sent as short "Name subject" strings,
// so each test can check window state and outgoing commands together.
class FloorWindowTest : public LoggedOnFixture {
protected:
    // Recorded dialog boxes and queued confirmation answers are cleared, so each test sees only
    // its own boxes.
    void SetUp() override {
        LoggedOnFixture::SetUp();
        dialogs.Clear();
    }
    // The ban hook is reset before the base teardown, so a hook that captures a test's locals (as
    // AdminsPackAndBanFollowTheOwnType does) cannot outlive that test.
    void TearDown() override {
        SetRoomBanHook({});
        LoggedOnFixture::TearDown();
    }

    // The server admits the own user into the room with the group "Talk" and the given owner flag,
    // and voice is connected so the talk button and capture can run; a failed admission is
    // reported but still returns the null form.
    TChatForm* Enter(const std::string& room, const std::string& owner = "0") {
        TChatForm* form = ServerLetsIn(room, "Talk", owner);
        EXPECT_NE(form, nullptr);
        ConnectVoice(form);
        return form;
    }
    // The room's members arrive: "alice" is the own user; a name ending in "@" is a
    // moderator (protected).
    void Members(const std::string& room, std::initializer_list<std::string> nicks) {
        // All members are appended into one text, so the server delivers them as a single burst.
        std::string text;
        // The nickname is taken by value so a trailing '@' can be stripped from the copy.
        for (std::string nick : nicks) {
            const bool moderator = nick.back() == '@';
            if (moderator) nick.pop_back();
            // Moderators get type "2" and everyone else "0"; only "bob" starts with restrictions
            // "0100", which the moderator menu test relies on.
            cmd::Append(text, cmd::ChatOnLine{.nickname = nick,
                                              .room = room,
                                              .owner = "0",
                                              .type = moderator ? "2" : "0",
                                              .restrictions = nick == "bob" ? "0100" : "0000",
                                              .hand = "0",
                                              .mic = "0",
                                              .color = "0",
                                              .invisible = "0",
                                              .video = "0",
                                              .userId = "id-" + nick});
        }
        ServerSays(text);
    }
    // Enters "Lobby" with alice, bob and the moderator "mod", then sets the voice type; TakeSent
    // drops what the entry caused, so a test's first Sent() holds only its own commands.
    TChatForm* Room(const std::string& type) {
        TChatForm* form = Enter("Lobby");
        Members("Lobby", {"alice", "bob", "mod@"});
        ServerSays(cmd::Encode(cmd::SetVoiceType{.voiceType = type, .room = "Lobby"}));
        TakeSent();
        return form;
    }
    // The menu that a click may open is hidden right away, so it does not stay open between steps.
    void Select(TChatForm* form, const std::string& nick, Qt::MouseButton button = Qt::LeftButton) {
        form->MemberClicked(form->Members()->IndexOf(nick), button);
        form->MemberMenu->hide();
    }
    static bool Capturing(TChatForm* form) { return form->Capture()->Running(); }
    // What went out since the last call, as "Name nickname" (group for a room's removal or
    // clearing, the type for SetVoiceType, the rights after the nickname for SetRDot).
    std::vector<std::string> Sent() {
        std::vector<std::string> out;
        for (const Command& c : TakeSent()) out.push_back(c.name + " " + Subject(c));
        return out;
    }
    // The decoders are tried in order and the first that accepts the command supplies the subject;
    // commands that match none of these fall through to the nickname lookup.
    static std::string Subject(const Command& c) {
        if (cmd::SetRDot m; cmd::Decode(c, m)) return m.nickname + " " + m.rights;
        if (cmd::SetVoiceType m; cmd::Decode(c, m)) return m.voiceType;
        if (cmd::DelRoom m; cmd::Decode(c, m)) return m.group;
        if (cmd::ClearChat m; cmd::Decode(c, m)) return m.group;
        if (cmd::RemoveAllHand m; cmd::Decode(c, m)) return m.room;
        return NicknameOf<cmd::SetMic, cmd::MicON, cmd::DelMic, cmd::SetHand, cmd::KikUser,
                          cmd::ExitRoom>(c);
    }
    // Writes the nickname only when the command decodes as C, so a failed attempt leaves the
    // earlier value.
    template <class C>
    static bool NicknameAs(const Command& c, std::string& nick) {
        C m;
        if (!cmd::Decode(c, m)) return false;
        nick = m.nickname;
        return true;
    }
    // When no listed type decodes, the result stays "?", which makes an unexpected command visible
    // in a failed comparison.
    template <class... Cs>
    static std::string NicknameOf(const Command& c) {
        std::string nick = "?";
        (NicknameAs<Cs>(c, nick) || ...);
        return nick;
    }
    // Builds a vector from a brace list, so EXPECT_EQ can compare it against Sent().
    static std::vector<std::string> V(std::initializer_list<std::string> items) { return items; }
};

// Free voice ("1"): the talk button is open to everyone while nobody else holds the floor.
TEST_F(FloorWindowTest, FreeVoiceTalkButtonSendsAndFollowsTheFloor) {
    TChatForm* form = Room("1");
    QPushButton* talk = form->TalkBut;
    EXPECT_TRUE(talk->isEnabled());
    EXPECT_EQ(talk->toolTip(), QStringLiteral("Voice"));
    EXPECT_EQ(form->TypLabel->text(), QStringLiteral("Voice type: \"Free voice\""));
    EXPECT_EQ(form->VoiceTypeItem->text(), QStringLiteral("Voice type \"Free voice\""));

    // One click sends SetMic and MicON together in a single text, which the comparison with both
    // encodings joined checks.
    talk->click();
    EXPECT_EQ(Sent(), V({"SetMic alice", "MicON alice"}));
    EXPECT_EQ(conn->SentTexts().back(), cmd::Encode(cmd::SetMic{"alice", "Lobby", "Talk"}) +
                                            cmd::Encode(cmd::MicON{"alice", "Lobby", "Talk"}));
    EXPECT_EQ(talk->toolTip(), QStringLiteral("Stop"));
    EXPECT_TRUE(Capturing(form));
    // The server's confirmation marks the own microphone as held and moves alice to the first row,
    // where the holder is kept.
    ServerSays(cmd::Encode(cmd::SetMicToClient{"alice"}));
    EXPECT_TRUE(dm->Own.OwnMicHeld);
    EXPECT_EQ(form->Members()->RowOf("alice"), 0);

    // Admin voice while holding: the button and the line stay.
    ServerSays(cmd::Encode(cmd::SetVoiceType{.voiceType = "2", .room = "Lobby"}));
    EXPECT_TRUE(talk->isEnabled());
    EXPECT_EQ(form->TypLabel->text(), QStringLiteral("Voice type: \"Free voice\""));
    EXPECT_EQ(form->VoiceTypeItem->text(), QStringLiteral("Voice type \"Admin voice\""));
    // Returns to free voice for the handover below.
    ServerSays(cmd::Encode(cmd::SetVoiceType{.voiceType = "1", .room = "Lobby"}));

    // A moderator gives the microphone to bob: sending stops, DelMic goes out.
    ServerSays(cmd::Encode(cmd::DelMicToClient{"alice"}) + cmd::Encode(cmd::SetMicToClient{"bob"}));
    EXPECT_EQ(Sent(), V({"DelMic alice"}));
    EXPECT_FALSE(Capturing(form));
    EXPECT_FALSE(dm->Own.OwnMicHeld);
    EXPECT_FALSE(talk->isEnabled());
    EXPECT_EQ(talk->toolTip(), QStringLiteral("Voice"));
    // Once bob's microphone is gone the button opens again, because in free voice it is closed
    // only while another member holds the floor.
    ServerSays(cmd::Encode(cmd::DelMicToClient{"bob"}));
    EXPECT_TRUE(talk->isEnabled());
}

// Admin voice ("2") keeps the talk button closed until the server hands over the microphone; the
// hand button is the way to ask for it.
TEST_F(FloorWindowTest, AdminAndAutoVoiceKeepTalkForTheHolder) {
    TChatForm* form = Room("2");
    EXPECT_FALSE(form->TalkBut->isEnabled());
    EXPECT_EQ(form->TypLabel->text(), QStringLiteral("Voice type: \"Admin controlled voice\""));
    EXPECT_EQ(form->HandBut->toolTip(), QStringLiteral("Set Hand"));
    form->HandBut->click();
    EXPECT_EQ(Sent(), V({"SetHand alice"}));
    ServerSays(cmd::Encode(cmd::SetHandToClient{"alice"}));
    EXPECT_TRUE(form->Members()->Find("alice")->handRaised);
    ServerSays(cmd::Encode(cmd::SetMicToClient{"alice"}));
    EXPECT_TRUE(form->TalkBut->isEnabled());
    EXPECT_TRUE(dm->Own.OwnMicHeld);
    // The first click starts talking (SetMic, MicON) and the second stops it; in admin voice the
    // button then closes even before the server's DelMicToClient arrives.
    form->TalkBut->click();
    form->TalkBut->click();  // stop: DelMic, and the button goes off in admin voice
    EXPECT_EQ(Sent(), V({"SetMic alice", "MicON alice", "DelMic alice"}));
    EXPECT_FALSE(form->TalkBut->isEnabled());
    ServerSays(cmd::Encode(cmd::DelMicToClient{"alice"}));
    EXPECT_FALSE(dm->Own.OwnMicHeld);

    // Auto voice with a free floor: the own echo takes it over, no hand is shown.
    ServerSays(cmd::Encode(cmd::SetVoiceType{.voiceType = "3", .room = "Lobby"}));
    EXPECT_EQ(form->TypLabel->text(), QStringLiteral("Voice type: \"Auto voice\""));
    // In auto voice the own hand echo is answered with SetMic at once instead of showing a raised
    // hand.
    ServerSays(cmd::Encode(cmd::SetHandToClient{"alice"}));
    EXPECT_EQ(Sent(), V({"SetMic alice"}));
    EXPECT_FALSE(form->Members()->Find("alice")->handRaised);
    ServerSays(cmd::Encode(cmd::SetMicToClient{"alice"}));
    // Talking while already holding under auto voice starts capture without sending anything.
    form->TalkBut->click();
    EXPECT_TRUE(Sent().empty());  // the holder of auto voice just talks
    EXPECT_TRUE(Capturing(form));
}

// SetHandToClient and RemoveAllHandToClient name no room, so they reach both windows; SetVoiceType
// names "Den", so Lobby's VoiceType stays empty.
TEST_F(FloorWindowTest, FloorCommandsReachEveryWindowAndTheVoiceTypeOnlyItsRoom) {
    TChatForm* lobby = Enter("Lobby");
    Members("Lobby", {"alice", "bob"});
    TChatForm* den = Enter("Den");
    Members("Den", {"alice", "bob"});
    ServerSays(cmd::Encode(cmd::SetHandToClient{"bob"}) +
               cmd::Encode(cmd::SetVoiceType{"2", "Den"}));
    EXPECT_TRUE(lobby->Members()->Find("bob")->handRaised);
    EXPECT_TRUE(den->Members()->Find("bob")->handRaised);
    EXPECT_EQ(lobby->VoiceType, "");
    EXPECT_EQ(den->VoiceType, "2");
    ServerSays(cmd::Encode(cmd::RemoveAllHandToClient{}));
    EXPECT_FALSE(lobby->Members()->Find("bob")->handRaised);
    EXPECT_FALSE(den->Members()->Find("bob")->handRaised);
}

// Talking is started first so the restriction has capture to stop.
TEST_F(FloorWindowTest, OwnRestrictionsStopTalkingAndReachTheMedia) {
    TChatForm* form = Room("1");
    form->TalkBut->click();
    TakeSent();
    // "1111" sets all four own flags at once; the client then drops the microphone (DelMic), hides
    // the media panel and voice button, and stops the media client.
    ServerSays(cmd::Encode(cmd::SetRDot{"alice", "1111"}));
    EXPECT_TRUE(dm->Own.OwnRDot.noText && dm->Own.OwnRDot.noVideo && dm->Own.OwnRDot.noVoice &&
                dm->Own.OwnRDot.notAll);
    EXPECT_EQ(Sent(), V({"DelMic alice"}));
    EXPECT_FALSE(Capturing(form));
    EXPECT_TRUE(form->MediaPanel->isHidden());
    EXPECT_TRUE(form->VoiceBut->isHidden());
    EXPECT_FALSE(form->VoiceWanted);
    EXPECT_FALSE(form->DSClient->Active());  // not all: no voice is received either
    EXPECT_FALSE(form->HandBut->isEnabled());
    // With the hand button closed and recording refused, neither action sends anything.
    form->HandBut->click();
    form->RecButClick();
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(form->Members()->Find("alice")->rights, "1111");

    // Too short a string leaves the own flags; "0000" gives everything back.
    ServerSays(cmd::Encode(cmd::SetRDot{"alice", "00"}));
    EXPECT_TRUE(dm->Own.OwnRDot.noVoice);
    ServerSays(cmd::Encode(cmd::SetRDot{"alice", "0000"}));
    EXPECT_TRUE(form->HandBut->isEnabled());
    EXPECT_FALSE(form->MediaPanel->isHidden());
    EXPECT_FALSE(form->VoiceBut->isHidden());
    EXPECT_TRUE(form->VoiceWanted);
    EXPECT_TRUE(form->DSClient->Active());
}

// Each row sets the own type and room owner flag: a normal non-owner sees neither item, an owner
// or a type "2" user sees only the admins' pack, and only type "3" can ban.
TEST_F(FloorWindowTest, AdminsPackAndBanFollowTheOwnType) {
    std::vector<std::string> banned;
    SetRoomBanHook([&](const std::string& nick) { banned.push_back(nick); });
    struct Row {
        const char* type;
        const char* owner;
        bool pack, ban;
    } rows[] = {{"0", "0", false, false},
                {"0", "1", true, false},
                {"2", "0", true, false},
                {"3", "0", true, true}};
    for (const Row& r : rows) {
        dm->Own.OwnType = r.type;
        // The room name is built from type and owner, so every row opens a fresh window.
        TChatForm* form = Enter(std::string("Room") + r.type + r.owner, r.owner);
        Members(form->RoomName, {"bob", "mod@"});
        Select(form, "bob", Qt::RightButton);
        EXPECT_EQ(form->AdminsPackItem->isVisible(), r.pack) << r.type << r.owner;
        EXPECT_EQ(form->BanItem->isVisible(), r.ban) << r.type << r.owner;
        if (r.ban) {
            form->BanItem->trigger();
            Select(form, "mod", Qt::RightButton);
            form->BanItem->trigger();  // protected: nothing
        }
        // The window is closed before the next row, so every row starts with a new one.
        form->close();
    }
    // Only bob reaches the hook, because the moderator is protected.
    EXPECT_EQ(banned, V({"bob"}));
}

// A moderator ("2") runs every menu action in free voice; each action needs a confirmation, a
// selection and a target that is not protected.
TEST_F(FloorWindowTest, ModeratorMenuSendsOnlyWhatIsConfirmedAndAllowed) {
    dm->Own.OwnType = "2";
    TChatForm* form = Room("1");
    Select(form, "bob");
    // The first confirmation is declined and the second accepted, so the menu item sends nothing
    // and the direct KickSelected call sends the kick.
    dialogs.confirmAnswers = {false, true};
    form->KickItem->trigger();
    EXPECT_EQ(dialogs.LastText(), QStringLiteral("Kik User bob ?"));
    EXPECT_TRUE(Sent().empty());
    form->KickSelected();
    EXPECT_EQ(Sent(), V({"KikUser bob"}));

    // bob has "0100": single positions and the double-click.
    form->RestrictSelected(0, true);
    form->RestrictSelected(1, false);
    form->MemberDoubleClicked();
    form->GiveMicToSelected();
    form->RemoveMicOfSelected();
    form->RemoveAllHands();
    EXPECT_EQ(Sent(), V({"SetRDot bob 1100", "SetRDot bob 0000", "SetRDot bob 1111", "SetMic bob",
                         "DelMic bob", "RemoveAllHand Lobby"}));
    // After the server sets "0001", the double-click gives "0000" instead.
    ServerSays(cmd::Encode(cmd::SetRDot{"bob", "0001"}));
    Select(form, "bob");
    form->MemberDoubleClicked();
    EXPECT_EQ(Sent(), V({"SetRDot bob 0000"}));

    // A protected member: no restriction, no kick; the double-click writes a message.
    Select(form, "mod");
    dialogs.Clear();
    form->KickSelected();
    form->RestrictSelected(2, true);
    form->MemberDoubleClicked();
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(dialogs.boxes.isEmpty());
    EXPECT_GE(dm->Tables.MsgFormTable.Find("Name", "mod"), 0);

    // PickVoiceType sends the new type and relabels the menu item right away.
    form->PickVoiceType("3");
    EXPECT_EQ(form->VoiceTypeItem->text(), QStringLiteral("Voice type \"Auto voice\""));
    // The first close request is declined and the second confirmed; DelRoom and ClearChat carry
    // the group "Talk", not the room name.
    dialogs.confirmAnswers = {false, true};
    form->CloseRoomAsked();
    form->CloseRoomAsked();
    EXPECT_EQ(dialogs.LastText(), QStringLiteral("Close Room Lobby ?"));
    form->ClearTextChat();
    EXPECT_EQ(Sent(), V({"SetVoiceType 3", "DelRoom Talk", "ClearChat Talk"}));

    // A normal user's menu does nothing.
    dm->Own.OwnType = "0";
    Select(form, "bob");
    form->KickSelected();
    form->MemberDoubleClicked();
    form->RestrictSelected(0, true);
    form->RemoveAllHands();
    form->ClearTextChat();
    EXPECT_TRUE(Sent().empty());
}

// A CloseChat for "ALL" shows one box for each window, closes all three and sends an ExitRoom from
// each.
TEST_F(FloorWindowTest, KickedFromAllRoomsClosesEveryWindowWithABoxEach) {
    for (const char* room : {"One", "Two", "Three"}) {
        Enter(room);
        Members(room, {"alice"});
    }
    ServerSays(cmd::Encode(cmd::CloseChat{"ALL", "admin", "all rooms"}));
    EXPECT_EQ(dialogs.Texts(),
              QStringList(3, QStringLiteral("You were kicked from all rooms by admin")));
    EXPECT_EQ(dm->Tables.ChatFormTable.RecordCount(), 0u);
    const std::vector<std::string> sent = Sent();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "ExitRoom alice"), 3);
}

// ClearChatToClient empties only that room's view; a CloseChat for a room that was never entered
// shows no box, while one for "Den" kicks, and CloseRoom closes "Lobby", so no window remains.
TEST_F(FloorWindowTest, ClosedRoomKickAndClearedChat) {
    TChatForm* lobby = Enter("Lobby");
    Enter("Den");
    lobby->AddChatText("hello");
    ServerSays(cmd::Encode(cmd::ClearChatToClient{"Lobby"}));
    EXPECT_EQ(lobby->View()->Lines().Size(), 0u);
    ServerSays(cmd::Encode(cmd::CloseChat{"Elsewhere", "mod", "Elsewhere"}));
    EXPECT_TRUE(dialogs.boxes.isEmpty());
    ServerSays(cmd::Encode(cmd::CloseChat{"Den", "mod", "Den"}));
    EXPECT_EQ(dialogs.LastText(), QStringLiteral("You were kicked from Den by mod"));
    ServerSays(cmd::Encode(cmd::CloseRoom{"Lobby", "admin"}));
    EXPECT_EQ(dialogs.LastText(), QStringLiteral("The room was closed by: admin"));
    EXPECT_EQ(dm->Tables.ChatFormTable.RecordCount(), 0u);
}

}  // namespace
}  // namespace tarnix::test
