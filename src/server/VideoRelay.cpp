// SPDX-License-Identifier: MIT
#include "server/VideoRelay.h"

#include <algorithm>

#include "protocol/Ascii.h"
#include "server/Log.h"
#include "server/handlers/Handlers.h"
#include "video/VideoControl.h"
#include "video/VideoPayload.h"

namespace tarnix::server {

namespace {

// Marks the start of a subscription when it arrives while no packet is half read.
constexpr char kControlStart = '\x9A';

}  // namespace

// The payload limit comes from video_max_payload_bytes, converted here and passed to MediaRelay.
VideoRelay::VideoRelay(asio::any_io_executor executor, ChatServer& chat, const ServerConfig& config)
    : MediaRelay(std::move(executor), chat, config, "video",
                 static_cast<std::size_t>(config.videoMaxPayloadBytes)) {}

MediaHandshakeParse VideoRelay::ParseHandshake(std::string_view bytes) const {
    return ParseVideoHandshake(bytes, config_.mediaAccessCode);
}

std::size_t VideoRelay::QueueLimit() const {
    return static_cast<std::size_t>(config_.videoQueueFrames);
}

// One read may hold several subscriptions and packets in any order; false closes the connection on
// a bad subscription or header, and the loop stops once the link closes.
bool VideoRelay::Consume(Link& link, std::string_view bytes) {
    const auto deliver = [&](std::string_view payload) {
        if (link.closed) return false;
        Relay(link, payload);
        return true;
    };
    while (!bytes.empty() && !link.closed) {
        // Between packets, 9A opens a subscription; anything else is a packet header.
        if (!link.control.empty() || (link.reader.Idle() && bytes.front() == kControlStart)) {
            // A subscription may span reads: link.control keeps what came so far, never more than
            // kMaxVideoControlBytes.
            const std::size_t had = link.control.size();
            const std::size_t take = std::min(bytes.size(), kMaxVideoControlBytes - had);
            link.control.append(bytes.substr(0, take));
            const VideoSubscriptionParse parsed =
                ParseVideoSubscription(link.control, config_.mediaAccessCode);
            if (parsed.status == VideoSubscriptionParse::Status::Bad) return false;
            if (parsed.status == VideoSubscriptionParse::Status::Incomplete) {
                bytes.remove_prefix(take);
                continue;
            }
            // used counts bytes of the whole buffered subscription, so only used - had came from
            // this read; e.g. had 3 and used 8 consume 5 bytes here, and the rest of bytes goes
            // round the loop again.
            bytes.remove_prefix(parsed.used - had);
            link.control.clear();
            Subscribe(link, parsed.subscription.publisher, parsed.subscription.on);
            continue;
        }
        // No further than the packet being read: a subscription may follow it.
        const std::size_t take = std::min(bytes.size(), link.reader.Wanted());
        // Whole packets reach Relay through deliver; a bad header ends the connection.
        if (link.reader.Feed(bytes.substr(0, take), deliver).badHeader) return false;
        bytes.remove_prefix(take);
    }
    return true;
}

void VideoRelay::Subscribe(Link& link, std::string_view publisher, bool on) {
    const std::string folded = AsciiLower(publisher);
    auto& watching = link.watching;
    if (!on) {
        std::erase_if(watching, [&](const Link::Watched& w) { return w.folded == folded; });
        return;
    }
    // Only a member of the room can be watched there.
    const Client* member = chat_.FindOnline(publisher);
    const bool inRoom =
        member && std::any_of(link.room->members.begin(), link.room->members.end(),
                              [&](const RoomMember& m) { return m.client == member; });
    // An entry stores the account behind the name, and Relay matches on both, so a name taken over
    // by another account is not followed until it is asked for again.
    const auto it = std::find_if(watching.begin(), watching.end(),
                                 [&](const Link::Watched& w) { return w.folded == folded; });
    if (inRoom && it != watching.end()) {
        it->accountId = member->account.id;  // asked again: whoever has the name now
        return;
    }
    // Non-members, and new names past kMaxSubscriptions, are only logged at debug level.
    if (!inRoom || watching.size() >= kMaxSubscriptions) {
        LogPeer(LogLevel::Debug, link.address,
                "video subscription ignored: " + std::string(inRoom ? "too many" : "no member"));
        return;
    }
    watching.push_back({folded, member->account.id});
}

void VideoRelay::Relay(Link& from, std::string_view payload) {
    const auto self = std::find_if(from.room->members.begin(), from.room->members.end(),
                                   [&](const RoomMember& m) { return m.client == from.client; });
    // A picture passes only from a room member that announced video and whose account MayShowVideo
    // allows, and only if it is longer than the name field.
    const bool publishes =
        self != from.room->members.end() && self->video && MayShowVideo(from.client->account);
    if (!publishes || payload.size() <= VideoNameLength) {
        ++stats_.dropped;
        return;
    }
    ++stats_.relayed;
    const std::string& publisher = from.client->folded;
    const std::int64_t publisherId = from.client->account.id;
    FramePtr packet;
    // Only other links of the room whose watch list holds this publisher's folded name and account
    // ID together receive it.
    for (const LinkPtr& to : LinksOf(from.room)) {
        if (to.get() == &from ||
            std::none_of(to->watching.begin(), to->watching.end(), [&](const Link::Watched& w) {
                return w.folded == publisher && w.accountId == publisherId;
            }))
            continue;
        // Built only once a first subscriber is found, then shared by pointer with every queue.
        if (!packet) {
            // One copy for every subscriber, carrying the sender's own name whatever it wrote.
            std::string bytes = MediaPacket(payload);
            // The name field right after the media header is overwritten, so no picture goes out
            // under another member's name.
            bytes.replace(kMediaHeaderBytes, VideoNameLength,
                          VideoName(from.client->account.nickname));
            packet = std::make_shared<const std::string>(std::move(bytes));
        }
        Enqueue(*to, packet);
    }
}

void VideoRelay::Left(const Room& room, const Client& client) {
    // Under whatever name it was asked for.
    for (const LinkPtr& link : LinksOf(&room))
        std::erase_if(link->watching,
                      [&](const Link::Watched& w) { return w.accountId == client.account.id; });
}

}  // namespace tarnix::server
