// SPDX-License-Identifier: MIT
// The floor rules of one room, without sessions: members are just distinct addresses.
#include <gtest/gtest.h>

#include <array>

#include "server/rooms/Floor.h"

namespace tarnix::server {
namespace {

using Change = Floor::Change;
using Events = Floor::Events;

// Four members; only their addresses matter to the floor.
const std::array<char, 4> kSeats{};
const Client* Seat(int i) { return reinterpret_cast<const Client*>(&kSeats[i]); }
const Client* const A = Seat(0);
const Client* const B = Seat(1);
const Client* const C = Seat(2);
const Client* const M = Seat(3);  // moderates

TEST(Floor, TwoFreeVoiceRequestsRaceAndTheFirstWins) {
    Floor floor("1");
    EXPECT_EQ(floor.GiveMic(A, A, false, true), Events({{Change::Mic, A}}));
    // B's request crossed A's: the floor is no longer free.
    EXPECT_EQ(floor.GiveMic(B, B, false, true), std::nullopt);
    EXPECT_EQ(floor.Holder(), A);
    // A asking again changes nothing and tells nobody.
    EXPECT_EQ(floor.GiveMic(A, A, false, true), Events{});
    // Once A gives it back, B may take it.
    EXPECT_EQ(floor.TakeMic(A, A, false), Events({{Change::Unmic, A}}));
    EXPECT_EQ(floor.GiveMic(B, B, false, true), Events({{Change::Mic, B}}));
}

TEST(Floor, WhoMayTakeTheMicrophoneHimself) {
    struct Case {
        const char* voiceType;
        bool floorHeld;
        std::vector<const Client*> handsBefore;  // raised before B asks
        bool mayTalk;
        bool granted;
    };
    const Case cases[] = {
        {"1", false, {}, true, true},   {"1", true, {}, true, false},
        {"1", false, {}, false, false},  // no voice / not all
        {"2", false, {}, true, false},   // admin controlled: never by himself
        {"3", false, {}, true, true},    // auto: free floor, no hands
        {"3", true, {}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.voiceType) + (c.floorHeld ? " held" : " free"));
        Floor floor(c.voiceType);
        if (c.floorHeld) {
            ASSERT_TRUE(floor.GiveMic(M, C, true, true));
        }
        const Floor::Outcome outcome = floor.GiveMic(B, B, false, c.mayTalk);
        EXPECT_EQ(outcome.has_value(), c.granted);
        EXPECT_EQ(floor.Holder() == B, c.granted);
    }
}

TEST(Floor, AutoVoiceServesHandsInOrderAndOnlyTheFirstMayTakeIt) {
    Floor floor("3");
    ASSERT_TRUE(floor.GiveMic(A, A, false, true));
    EXPECT_EQ(floor.ToggleHand(B, true), Events({{Change::Hand, B}}));
    EXPECT_EQ(floor.ToggleHand(C, true), Events({{Change::Hand, C}}));
    // A releases: B, first in line, gets the floor from the server; his hand goes down.
    EXPECT_EQ(floor.TakeMic(A, A, false), Events({{Change::Unmic, A}, {Change::Mic, B}}));
    EXPECT_EQ(floor.Hands(), std::vector<const Client*>{C});
    // B's own late SetMic (sent by its client on the DelMic) changes nothing.
    EXPECT_EQ(floor.GiveMic(B, B, false, true), Events{});
    // B leaves the room while holding it: C is next.
    EXPECT_EQ(floor.Remove(B), Events({{Change::Unmic, B}, {Change::Mic, C}}));
    EXPECT_TRUE(floor.Hands().empty());
    // C leaves: nobody waits, the floor stays free.
    EXPECT_EQ(floor.Remove(C), Events({{Change::Unmic, C}}));
    EXPECT_EQ(floor.Holder(), nullptr);
    // A hand raised on a free floor is granted at once.
    EXPECT_EQ(floor.ToggleHand(A, true), Events({{Change::Hand, A}, {Change::Mic, A}}));
}

TEST(Floor, SwitchingToAutoVoiceServesTheWaitingHandsInOrder) {
    Floor floor("2");
    ASSERT_TRUE(floor.ToggleHand(B, true));
    ASSERT_TRUE(floor.ToggleHand(C, true));
    // Switching to auto voice with a free floor serves the first hand.
    EXPECT_EQ(floor.SetVoiceType("3"), Events({{Change::VoiceType, nullptr}, {Change::Mic, B}}));
    ASSERT_TRUE(floor.TakeMic(M, B, true));  // C got it next
    EXPECT_EQ(floor.Holder(), C);
    ASSERT_TRUE(floor.ToggleHand(A, true));
    ASSERT_TRUE(floor.ToggleHand(B, true));
    ASSERT_TRUE(floor.TakeMic(C, C, false));  // A got it
    ASSERT_TRUE(floor.TakeMic(A, A, false));  // B got it
    EXPECT_EQ(floor.Holder(), B);
    EXPECT_EQ(floor.SetVoiceType("4"), std::nullopt);
    EXPECT_EQ(floor.SetVoiceType("3"), Events{});
}

TEST(Floor, ReleasingIsForTheHolderOrAModeratorAllowedToActOnHim) {
    Floor floor("1");
    ASSERT_TRUE(floor.GiveMic(A, A, false, true));
    // Relayed, a release for a non-holder would free every free-voice talk button.
    EXPECT_EQ(floor.TakeMic(B, B, false), std::nullopt);
    EXPECT_EQ(floor.TakeMic(M, B, true), std::nullopt);
    EXPECT_EQ(floor.TakeMic(B, A, false), std::nullopt);  // not B's to take
    EXPECT_EQ(floor.Holder(), A);
    EXPECT_EQ(floor.TakeMic(M, A, true), Events({{Change::Unmic, A}}));
}

TEST(Floor, AModeratorMovesTheMicrophone) {
    Floor floor("2");
    ASSERT_TRUE(floor.ToggleHand(B, true));
    ASSERT_TRUE(floor.ToggleHand(C, true));
    EXPECT_EQ(floor.GiveMic(M, A, true, true), Events({{Change::Mic, A}}));
    // The old holder hears his DelMic before the new one's SetMic; C's hand drops with it.
    EXPECT_EQ(floor.GiveMic(M, C, true, true), Events({{Change::Unmic, A}, {Change::Mic, C}}));
    EXPECT_EQ(floor.Hands(), std::vector<const Client*>{B});
    // Not to a member who may not talk.
    EXPECT_EQ(floor.GiveMic(M, B, true, false), std::nullopt);
    EXPECT_EQ(floor.Holder(), C);
}

TEST(Floor, HandsToggleAndRestrictionsDropThem) {
    Floor floor("1");
    EXPECT_EQ(floor.ToggleHand(A, false), std::nullopt);  // no voice: no hand
    ASSERT_TRUE(floor.ToggleHand(A, true));
    ASSERT_TRUE(floor.ToggleHand(B, true));
    // Lowering is always allowed, restricted or not.
    EXPECT_EQ(floor.ToggleHand(A, false), Events({{Change::Hand, A}}));
    EXPECT_EQ(floor.Hands(), std::vector<const Client*>{B});
    ASSERT_TRUE(floor.ToggleHand(A, true));
    EXPECT_EQ(floor.Hands(), (std::vector<const Client*>{B, A}));  // back of the line
    EXPECT_EQ(floor.LowerAllHands(), Events({{Change::HandsDown, nullptr}}));
    EXPECT_TRUE(floor.Hands().empty());

    // A restriction drops the hand silently and takes the microphone from one who may no
    // longer talk; no video alone leaves the microphone.
    ASSERT_TRUE(floor.ToggleHand(B, true));
    ASSERT_TRUE(floor.GiveMic(A, A, false, true));
    EXPECT_EQ(floor.Restrict(B, true, true), Events{});
    EXPECT_TRUE(floor.Hands().empty());
    EXPECT_EQ(floor.Restrict(A, true, true), Events{});
    EXPECT_EQ(floor.Holder(), A);
    EXPECT_EQ(floor.Restrict(A, false, false), Events({{Change::Unmic, A}}));
    EXPECT_EQ(floor.Holder(), nullptr);
    // Not all alone: clients keep the hand, so they are told it went down.
    ASSERT_TRUE(floor.ToggleHand(C, true));
    EXPECT_EQ(floor.Restrict(C, false, false), Events({{Change::Hand, C}}));
    EXPECT_TRUE(floor.Hands().empty());
}

}  // namespace
}  // namespace tarnix::server
