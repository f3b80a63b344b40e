// SPDX-License-Identifier: MIT
// Who may talk in one room: the microphone holder, the raised hands in the order they went
// up, and the voice type. Every floor rule of tarnixd is here; the handlers only check who
// is asking (moderator or not, restricted or not) and send out what a change returns, in
// that order, to every member. Members are the sessions' addresses and are never looked
// into.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnix::server {

struct Client;

class Floor {
public:
    using Member = const Client*;

    // What the members are told, one command each.
    enum class Change {
        Hand,       // SetHand: the member's hand flipped
        Mic,        // SetMic: the member holds the microphone
        Unmic,      // DelMic: the member gave it up or lost it
        HandsDown,  // RemoveAllHand
        VoiceType,  // SetVoiceType with the new type
    };
    struct Event {
        Change change;
        Member who = nullptr;
        friend bool operator==(const Event&, const Event&) = default;
    };
    using Events = std::vector<Event>;
    // nullopt: the request breaks a rule and is dropped; empty: accepted, nothing changed.
    using Outcome = std::optional<Events>;

    explicit Floor(std::string voiceType = "1");

    // "1" free voice, "2" admin controlled voice, "3" auto voice.
    const std::string& VoiceType() const { return voiceType_; }
    Member Holder() const { return holder_; }
    const std::vector<Member>& Hands() const { return hands_; }
    bool HandUp(Member m) const;
    static bool ValidVoiceType(std::string_view type);

    // The member's own hand goes up or down. Raising is refused while the member may not
    // talk (no voice or not all).
    Outcome ToggleHand(Member m, bool mayTalk);
    // requester asks that target hold the microphone. A moderator may give it to any
    // member who may talk; a member may take it himself in free voice with the floor
    // free, and in auto voice with the floor free when no hand is up before his.
    Outcome GiveMic(Member requester, Member target, bool moderator, bool targetMayTalk);
    // requester takes the microphone from target, which must hold it: the holder himself, or
    // a moderator allowed to act on him (mayRevoke).
    Outcome TakeMic(Member requester, Member target, bool mayRevoke);
    Events LowerAllHands();
    // Refused for anything but "1" to "3".
    Outcome SetVoiceType(std::string_view type);
    // The member left the room: hand and microphone go with him.
    Events Remove(Member m);
    // A restriction arrived: with dropHand (any of the first three flags) the hand drops
    // without a word, as clients lower it themselves on the same SetRDot; a member who may
    // no longer talk (not all alone) loses it with a SetHand, and the microphone too.
    Events Restrict(Member m, bool dropHand, bool mayTalk);

private:
    // m becomes the holder; the old holder is told first, m's hand goes down.
    void Grant(Member m, Events& out);
    // Auto voice: with the floor free, the first waiting hand gets it.
    void AutoVoice(Events& out);
    void Release(Events& out);

    std::string voiceType_;
    Member holder_ = nullptr;
    std::vector<Member> hands_;
};

}  // namespace tarnix::server
