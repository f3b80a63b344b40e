// SPDX-License-Identifier: MIT
#include "server/rooms/Floor.h"

#include <algorithm>
#include <utility>

namespace tarnix::server {

// An unknown voice type falls back to "1", free voice; SetVoiceType refuses unknown types, so
// voiceType_ only ever holds "1", "2" or "3".
Floor::Floor(std::string voiceType)
    : voiceType_(ValidVoiceType(voiceType) ? std::move(voiceType) : "1") {}

bool Floor::ValidVoiceType(std::string_view type) {
    return type == "1" || type == "2" || type == "3";
}

bool Floor::HandUp(Member m) const {
    return std::find(hands_.begin(), hands_.end(), m) != hands_.end();
}

// Lowering always succeeds, even for a member who may no longer talk; only raising needs mayTalk,
// and a raise can hand a free floor straight to the first hand in auto voice.
Floor::Outcome Floor::ToggleHand(Member m, bool mayTalk) {
    Events out;
    if (HandUp(m)) {
        std::erase(hands_, m);
        out.push_back({Change::Hand, m});
        return out;
    }
    if (!mayTalk) return std::nullopt;
    hands_.push_back(m);
    out.push_back({Change::Hand, m});
    AutoVoice(out);
    return out;
}

Floor::Outcome Floor::GiveMic(Member requester, Member target, bool moderator, bool targetMayTalk) {
    // Asking for the holder to keep the microphone is accepted with no events; the `&& target`
    // stops a null target from matching a free floor.
    if (target == holder_ && target) return Events{};
    if (!targetMayTalk) return std::nullopt;
    if (!moderator) {
        // Only for oneself, and only where the voice type lets a member take a free floor.
        if (requester != target || holder_) return std::nullopt;
        if (voiceType_ == "2") return std::nullopt;
        // With hands [B, A] and the floor free in auto voice, A asking for himself is refused and
        // B asking is granted.
        if (voiceType_ == "3" && !hands_.empty() && hands_.front() != target) return std::nullopt;
    }
    Events out;
    Grant(target, out);
    return out;
}

Floor::Outcome Floor::TakeMic(Member requester, Member target, bool mayRevoke) {
    if (!target || target != holder_) return std::nullopt;
    if (requester != target && !mayRevoke) return std::nullopt;
    Events out;
    Release(out);
    AutoVoice(out);
    return out;
}

// Returns its HandsDown event even when no hand was up.
Floor::Events Floor::LowerAllHands() {
    hands_.clear();
    return {{Change::HandsDown, nullptr}};
}

Floor::Outcome Floor::SetVoiceType(std::string_view type) {
    if (!ValidVoiceType(type)) return std::nullopt;
    Events out;
    if (voiceType_ == type) return out;
    voiceType_ = type;
    out.push_back({Change::VoiceType, nullptr});
    // Switching into auto voice while the floor is free and hands are up grants the first hand at
    // once.
    AutoVoice(out);
    return out;
}

Floor::Events Floor::Remove(Member m) {
    Events out;
    std::erase(hands_, m);
    if (holder_ == m) {
        Release(out);
        AutoVoice(out);
    }
    return out;
}

Floor::Events Floor::Restrict(Member m, bool dropHand, bool mayTalk) {
    Events out;
    if (HandUp(m) && (dropHand || !mayTalk)) {
        std::erase(hands_, m);
        // Clients lower the hand themselves only for the first three flags; for not all
        // alone they are told, so no hand that may not be served stays in the line.
        if (!dropHand) out.push_back({Change::Hand, m});
    }
    if (holder_ == m && !mayTalk) {
        Release(out);
        AutoVoice(out);
    }
    return out;
}

void Floor::Grant(Member m, Events& out) {
    // The old holder's Unmic goes out before the new holder's Mic, so clients never see two
    // holders.
    if (holder_) out.push_back({Change::Unmic, holder_});
    holder_ = m;
    // The holder's hand comes out of the line, so AutoVoice never picks the member who already
    // holds the microphone.
    std::erase(hands_, m);
    out.push_back({Change::Mic, m});
}

void Floor::Release(Events& out) {
    out.push_back({Change::Unmic, holder_});
    holder_ = nullptr;
}

void Floor::AutoVoice(Events& out) {
    // Grant removes the front hand, so each call serves the next one in raise order.
    if (voiceType_ == "3" && !holder_ && !hands_.empty()) Grant(hands_.front(), out);
}

}  // namespace tarnix::server
