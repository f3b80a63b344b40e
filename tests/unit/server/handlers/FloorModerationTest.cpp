// SPDX-License-Identifier: MIT
// Floor control, moderation and drawings in rooms, through the server's command handling.
// Demo rooms: Lobby (free voice), Help Desk (admin controlled), both in General; Jazz Club
// (auto voice) in Music. alice and bob are normal users, moderator and admin protected.
#include "protocol/pub.h"
#include "rooms/RoomText.h"
#include "unit/server/ChatFixture.h"

namespace tarnix::server::testing {
namespace {

// The order of this list sets users_[0..2]; alice(), bob() and mod() index it directly, so a new
// user must be appended at the end. SetUp drains every inbox after the logons, so each test starts
// with nothing pending, and SameForAll and ExpectDropped see only traffic the test itself caused.
class FloorModerationTest : public ChatFixture {
protected:
    void SetUp() override {
        for (const char* nick : {"alice", "bob", "moderator"})
            users_.push_back(LogOn(nick, std::string(nick) + "123"));
        DrainAll();
    }

    User& alice() { return users_[0]; }
    User& bob() { return users_[1]; }
    User& mod() { return users_[2]; }

    // Rooms not named here get General, including Pitch, which the owner test creates under
    // Sports.
    static std::string GroupOf(const std::string& room) {
        return room == "Jazz Club" ? "Music" : room == "Football" ? "Sports" : "General";
    }

    // Enter drains all inboxes afterwards, so join notices never leak into the next expectation.
    void Enter(User& u, const std::string& room) {
        Send(u, cmd::JoinRoom{Nick(u), GroupOf(room), room, "", "0", ""});
        DrainAll();
    }
    void DrainAll() {
        for (User& u : users_) Received(u);
    }

    void Hand(User& u, const std::string& room) {
        Send(u, cmd::SetHand{Nick(u), room, GroupOf(room)});
    }
    // Both helpers take the acting user and the target separately. The request's nickname field
    // carries the target, so one helper covers a self-request and a grant or revoke by a
    // moderator.
    void Mic(User& by, const User& to, const std::string& room) {
        Send(by, cmd::SetMic{Nick(to), room, GroupOf(room)});
    }
    void Unmic(User& by, const User& from, const std::string& room) {
        Send(by, cmd::DelMic{Nick(from), room, GroupOf(room)});
    }

    // What every user got since the last look is the same text, also returned.
    std::string SameForAll() {
        // users_[0]'s text is the reference that every other user's text must match. Reading a
        // user's text consumes it, so the next call sees only newer traffic.
        const std::string text = ReceivedText(users_[0]);
        for (std::size_t i = 1; i < users_.size(); ++i)
            EXPECT_EQ(ReceivedText(users_[i]), text) << Nick(users_[i]);
        return text;
    }

    // The request changed nothing: counted as dropped, nobody heard anything.
    template <class Action>
    void ExpectDropped(Action action, const std::string& what) {
        // Exactly one increment is expected, so an action that sends two requests, or is silently
        // accepted, fails. The inbox check also consumes each user's pending text.
        const std::uint64_t before = Dropped();
        action();
        EXPECT_EQ(Dropped(), before + 1) << what;
        for (User& u : users_) EXPECT_EQ(ReceivedText(u), "") << what << " to " << Nick(u);
    }

    std::vector<User> users_;
};

TEST_F(FloorModerationTest, FreeVoiceFirstRequestWinsAndOnlyTheHolderReleases) {
    for (User* u : {&alice(), &bob(), &mod()}) Enter(*u, "Lobby");
    Mic(alice(), alice(), "Lobby");
    EXPECT_EQ(SameForAll(), Texts(cmd::SetMicToClient{"alice"}));
    // The holder's MicON is accepted with no broadcast. bob's MicON without the mic, below, is
    // counted as dropped instead.
    Send(alice(), cmd::MicON{"alice", "Lobby", "General"});
    EXPECT_EQ(SameForAll(), "");

    ExpectDropped([&] { Mic(bob(), bob(), "Lobby"); }, "second free-voice request");
    ExpectDropped([&] { Unmic(bob(), bob(), "Lobby"); }, "release by a non-holder");
    ExpectDropped([&] { Unmic(bob(), alice(), "Lobby"); }, "release of another's mic");
    ExpectDropped([&] { Send(bob(), cmd::MicON{"bob", "Lobby", "General"}); }, "talk without mic");

    // Asking again while holding it tells nobody anything.
    Mic(alice(), alice(), "Lobby");
    // Unlike bob's second request, this one is not checked against Dropped(); it is only shown to
    // reach nobody.
    EXPECT_EQ(SameForAll(), "");
    Unmic(alice(), alice(), "Lobby");
    EXPECT_EQ(SameForAll(), Texts(cmd::DelMicToClient{"alice"}));
    // Once alice has released the mic, bob's request wins, so the floor is free again.
    Mic(bob(), bob(), "Lobby");
    EXPECT_EQ(SameForAll(), Texts(cmd::SetMicToClient{"bob"}));
}

TEST_F(FloorModerationTest, HandsFlipAndAreRefusedWithoutVoice) {
    for (User* u : {&alice(), &bob(), &mod()}) Enter(*u, "Lobby");
    Hand(bob(), "Lobby");
    EXPECT_EQ(SameForAll(), Texts(cmd::SetHandToClient{"bob"}));
    Hand(bob(), "Lobby");
    // Both calls broadcast the same SetHandToClient, and the hand list ends empty. The same
    // message therefore raises and then lowers the hand.
    EXPECT_EQ(SameForAll(), Texts(cmd::SetHandToClient{"bob"}));
    EXPECT_TRUE(chat_->Rooms().Find("Lobby")->floor.Hands().empty());
    ExpectDropped(
        [&] {
            // The sender is bob but the nickname field is alice, so the hand belongs to someone
            // else.
            Send(bob(), cmd::SetHand{"alice", "Lobby", "General"});
        },
        "another's hand");
    for (const char* rights : {"0010", "0001"}) {
        // Only the session's in-memory account is changed, not the store, so the handler must be
        // reading restrictions from the session. Each of the two strings on its own gets SetHand
        // dropped.
        bob().client->account.restrictions = rights;
        ExpectDropped([&] { Hand(bob(), "Lobby"); }, rights);
    }
}

TEST_F(FloorModerationTest, AdminVoiceModeratorGrantsMovesAndRevokes) {
    for (User* u : {&alice(), &bob(), &mod()}) Enter(*u, "Help Desk");
    ExpectDropped([&] { Mic(bob(), bob(), "Help Desk"); }, "self in admin voice");
    Hand(bob(), "Help Desk");
    Hand(alice(), "Help Desk");
    DrainAll();
    Mic(mod(), bob(), "Help Desk");
    EXPECT_EQ(SameForAll(), Texts(cmd::SetMicToClient{"bob"}));
    Mic(mod(), alice(), "Help Desk");
    // Granting alice while bob holds the mic produces one broadcast: bob's DelMic first, then
    // alice's SetMic. Both raised hands are gone afterwards, yet RemoveAllHand is still broadcast.
    EXPECT_EQ(SameForAll(), Texts(cmd::DelMicToClient{"bob"}, cmd::SetMicToClient{"alice"}));
    EXPECT_TRUE(chat_->Rooms().Find("Help Desk")->floor.Hands().empty());
    Send(mod(), cmd::RemoveAllHand{"Help Desk"});
    EXPECT_EQ(SameForAll(), Texts(cmd::RemoveAllHandToClient{}));
    Unmic(mod(), alice(), "Help Desk");
    EXPECT_EQ(SameForAll(), Texts(cmd::DelMicToClient{"alice"}));
}

TEST_F(FloorModerationTest, AutoVoiceServerServesTheLineAsHoldersLeave) {
    for (User* u : {&alice(), &bob(), &mod()}) Enter(*u, "Jazz Club");
    Hand(alice(), "Jazz Club");
    // In auto voice, a raised hand on a free floor gets the mic at once, so SetHand and SetMic
    // arrive together.
    EXPECT_EQ(SameForAll(), Texts(cmd::SetHandToClient{"alice"}, cmd::SetMicToClient{"alice"}));
    Hand(bob(), "Jazz Club");
    Hand(mod(), "Jazz Club");
    // The check uses starts_with because offline notices follow. The order DelMic alice, SetMic
    // bob, then ChatOffLine shows the mic is handed on before the leave is announced.
    DrainAll();
    // alice's session ends while she holds it: the line moves on before she is gone.
    chat_->Detach(alice().client);
    // (The offline notice follows.)
    EXPECT_TRUE(ReceivedText(bob()).starts_with(Texts(cmd::DelMicToClient{"alice"},
                                                      cmd::SetMicToClient{"bob"},
                                                      cmd::ChatOffLine{"alice", "Jazz Club"})));
    // Clears the moderator's copy of the detach traffic, so the next exact comparison on bob
    // starts clean.
    Received(mod());
    // bob gives it back: the moderator is next; bob's own late SetMic is ignored.
    Unmic(bob(), bob(), "Jazz Club");
    EXPECT_EQ(ReceivedText(bob()),
              Texts(cmd::DelMicToClient{"bob"}, cmd::SetMicToClient{"moderator"}));
    const std::uint64_t before = Dropped();
    Mic(bob(), bob(), "Jazz Club");
    // After giving the mic back, bob asks for it again. In auto voice this is dropped and the
    // moderator stays holder.
    EXPECT_EQ(Dropped(), before + 1);
    EXPECT_EQ(chat_->Rooms().Find("Jazz Club")->floor.Holder(), mod().client.get());
}

TEST_F(FloorModerationTest, ANormalUsersModerationIsDropped) {
    for (User* u : {&alice(), &bob(), &mod()}) Enter(*u, "Lobby");
    Hand(alice(), "Lobby");
    Mic(mod(), mod(), "Lobby");
    DrainAll();
    // bob, a normal user, makes every attempt except the last, where even the moderator's voice
    // type "4" is refused. The final checks confirm that bob's SetVoiceType and SetRDot left both
    // the room and the store unchanged.
    const std::pair<std::string, std::function<void()>> attempts[] = {
        {"RemoveAllHand", [&] { Send(bob(), cmd::RemoveAllHand{"Lobby"}); }},
        {"SetVoiceType",
         [&] {
             Send(bob(), cmd::SetVoiceType{"2", "Lobby"});
         }},
        {"DelMic", [&] { Unmic(bob(), mod(), "Lobby"); }},
        {"SetMic for another", [&] { Mic(bob(), alice(), "Lobby"); }},
        {"KikUser", [&] { Send(bob(), cmd::KikUser{"alice"}); }},
        {"SetRDot",
         [&] {
             Send(bob(), cmd::SetRDot{"alice", "1111"});
         }},
        {"DelRoom",
         [&] {
             Send(bob(), cmd::DelRoom{"General", "Lobby"});
         }},
        {"ClearChat",
         [&] {
             Send(bob(), cmd::ClearChat{"General", "Lobby"});
         }},
        {"moderator kicked", [&] { Send(bob(), cmd::KikUser{"moderator"}); }},
        {"voice type 4",
         [&] {
             Send(mod(), cmd::SetVoiceType{"4", "Lobby"});
         }},
    };
    for (const auto& [what, attempt] : attempts) ExpectDropped(attempt, what);
    EXPECT_EQ(chat_->Rooms().Find("Lobby")->floor.VoiceType(), "1");
    EXPECT_EQ(store_.FindByName("alice")->restrictions, "0000");
}

TEST_F(FloorModerationTest, OwnerModeratesHisRoomButNotModerators) {
    // alice creates Pitch and becomes its owner; the NewRoom reply is discarded.
    Send(alice(), cmd::NewRoom{"Sports", "Pitch", "", "alice", "0", ""});
    Received(alice());
    for (User* u : {&alice(), &bob(), &mod()}) Enter(*u, "Pitch");
    // bob and alice also enter Lobby, so the owner's kick can be shown to leave bob's other rooms
    // alone.
    Enter(bob(), "Lobby");
    Enter(alice(), "Lobby");
    Mic(mod(), mod(), "Pitch");
    DrainAll();
    ExpectDropped([&] { Send(alice(), cmd::KikUser{"moderator"}); }, "owner kicks a moderator");
    ExpectDropped([&] { Unmic(alice(), mod(), "Pitch"); }, "owner revokes a moderator");
    ExpectDropped([&] { Send(alice(), cmd::SetRDot{"moderator", "1111"}); }, "owner restricts");
    Send(alice(), cmd::SetVoiceType{"2", "Pitch"});
    // The owner may change her own room's voice type; all three members hear it.
    EXPECT_EQ(SameForAll(), Texts(cmd::SetVoiceType{"2", "Pitch"}));

    // bob is kicked from Pitch only; he stays in the Lobby.
    Send(alice(), cmd::KikUser{"bob"});
    // bob gets CloseChat naming Pitch and the kicker. Pitch's other members get ChatOffLine, and
    // bob keeps exactly one room, the Lobby.
    EXPECT_EQ(ReceivedText(bob()), Texts(cmd::CloseChat{"Pitch", "alice", "Pitch"}));
    EXPECT_EQ(ReceivedText(mod()), Texts(cmd::ChatOffLine{"bob", "Pitch"}));
    EXPECT_EQ(ReceivedText(alice()), Texts(cmd::ChatOffLine{"bob", "Pitch"}));
    EXPECT_EQ(chat_->Rooms().RoomsOf(*bob().client).size(), 1u);

    // A moderator kicks from every room at once.
    Enter(bob(), "Pitch");
    // A moderator's kick sends CloseChat with "ALL" and leaves bob in no rooms at all, the Lobby
    // included.
    Send(mod(), cmd::KikUser{"bob"});
    EXPECT_EQ(ReceivedText(bob()), Texts(cmd::CloseChat{"ALL", "moderator", "all rooms"}));
    EXPECT_TRUE(chat_->Rooms().RoomsOf(*bob().client).empty());
}

TEST_F(FloorModerationTest, RestrictionsAreStoredToldAndTakeTheFloor) {
    for (User* u : {&alice(), &bob(), &mod()}) Enter(*u, "Lobby");
    Mic(bob(), bob(), "Lobby");
    Hand(alice(), "Lobby");
    DrainAll();
    // Wrong lengths (three, five, empty) and a non-digit character are each dropped without a
    // broadcast.
    for (const char* bad : {"001", "00100", "0a10", ""})
        ExpectDropped([&] { Send(mod(), cmd::SetRDot{"bob", bad}); }, bad);

    // No video alone: the hand-less holder keeps the microphone.
    Send(mod(), cmd::SetRDot{"bob", "0100"});
    EXPECT_EQ(SameForAll(), Texts(cmd::SetRDot{"bob", "0100"}));
    // No voice takes it.
    Send(mod(), cmd::SetRDot{"bob", "0010"});
    // Everyone gets SetRDot first and then bob's DelMic, and the new string is persisted to the
    // store.
    EXPECT_EQ(SameForAll(), Texts(cmd::SetRDot{"bob", "0010"}) + Texts(cmd::DelMicToClient{"bob"}));
    EXPECT_EQ(store_.FindByName("bob")->restrictions, "0010");
    // Any of the first three flags lowers a hand, as the clients do, without a SetHand.
    Send(mod(), cmd::SetRDot{"alice", "1000"});
    // alice's raised hand disappears with only SetRDot broadcast; no SetHandToClient is sent.
    EXPECT_EQ(SameForAll(), Texts(cmd::SetRDot{"alice", "1000"}));
    EXPECT_TRUE(chat_->Rooms().Find("Lobby")->floor.Hands().empty());

    // An offline account is restricted in the store.
    Send(mod(), cmd::SetRDot{"carol", "0001"});
    // carol is offline, so only the stored account changes.
    EXPECT_EQ(store_.FindByName("carol")->restrictions, "0001");
}

TEST_F(FloorModerationTest, ClosingAndClearingRooms) {
    for (User* u : {&alice(), &bob(), &mod()}) Enter(*u, "Lobby");
    Send(mod(), cmd::ClearChat{"General", "Lobby"});
    EXPECT_EQ(SameForAll(), Texts(cmd::ClearChatToClient{"Lobby"}));
    Send(mod(), cmd::SetVoiceType{"3", "Football"});  // not a member there
    Send(mod(), cmd::JoinRoom{"moderator", "Sports", "Football", "", "0", ""});
    // The first SetVoiceType is sent before the moderator joins Football; only the change made as
    // a member is checked. The check reads the store's permanent room list, so the voice type
    // outlives the live room.
    Send(mod(), cmd::SetVoiceType{"3", "Football"});
    EXPECT_EQ(store_.PermanentRooms().back().voiceType, "3");

    Send(mod(), cmd::DelRoom{"General", "Lobby"});
    // Members get CloseRoom naming the deleter. Lobby is removed from the live rooms and from the
    // store, and alice, whose only room it was, is left in none.
    EXPECT_EQ(ReceivedText(alice()), Texts(cmd::CloseRoom{"Lobby", "moderator"}));
    EXPECT_EQ(chat_->Rooms().Find("Lobby"), nullptr);
    EXPECT_TRUE(chat_->Rooms().RoomsOf(*alice().client).empty());
    for (const StoredRoom& r : store_.PermanentRooms()) EXPECT_NE(r.name, "Lobby");
}

TEST_F(FloorModerationTest, DrawingsGoToEveryMemberWithinTheLimits) {
    // The payload below is 6 + 2 + 56 = 64 bytes, exactly at this limit; tooBig is 65, one byte
    // over.
    config_.pictureMaxBytes = 64;
    for (User* u : {&alice(), &bob(), &mod()}) Enter(*u, "Lobby");
    const std::string header = RoomTextHeader("#000000", "bob");
    // Bytes the escaping must carry through unchanged.
    const std::string gif = std::string("GIF89a") + "\x9A\x9C" + std::string(56, 'x');
    const cmd::ChatMsg drawing{"Lobby", "bob", header, EscapeBinaryField(gif)};
    // No text stops lines, not drawings.
    bob().client->account.restrictions = "1000";
    // bob has the "1000" restriction, yet the drawing is still broadcast to every member, bob
    // included, re-encoded exactly as sent.
    Send(bob(), drawing);
    EXPECT_EQ(SameForAll(), cmd::Encode(drawing));

    const std::string tooBig = gif + "y";
    ExpectDropped(
        [&] {
            Send(bob(), cmd::ChatMsg{"Lobby", "bob", header, EscapeBinaryField(tooBig)});
        },
        "over picture_max_bytes");
    // A PNG signature is dropped here, while the GIF payload above was accepted.
    ExpectDropped([&] { Send(bob(), cmd::ChatMsg{"Lobby", "bob", header, "\x89PNG\r\n"}); }, "PNG");
    // With paintAllowed cleared on the session's account, the drawing that passed before is now
    // dropped.
    bob().client->account.paintAllowed = false;
    ExpectDropped([&] { Send(bob(), drawing); }, "may not paint");
}

}  // namespace
}  // namespace tarnix::server::testing
