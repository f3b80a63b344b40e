// SPDX-License-Identifier: MIT
#include "server/rooms/RoomRegistry.h"

#include <algorithm>

#include "rooms/RoomDirectory.h"

namespace tarnix::server {

// Invisible members are left out of the count; e.g. three members with one invisible gives 2.
std::size_t Room::VisibleCount() const {
    return static_cast<std::size_t>(std::count_if(
        members.begin(), members.end(), [](const RoomMember& m) { return !m.invisible; }));
}

RoomMember* Room::Find(const Client& client) {
    for (RoomMember& m : members)
        if (m.client == &client) return &m;
    return nullptr;
}

// Each member appears once: with members [A, B, C], holder C and hands [B], the order is [C, B,
// A]. A hand or holder with no member here is skipped.
std::vector<const RoomMember*> Room::FloorOrder() const {
    std::vector<const RoomMember*> order;
    order.reserve(members.size());
    auto find = [&](const Client* c) -> const RoomMember* {
        for (const RoomMember& m : members)
            if (m.client == c) return &m;
        return nullptr;
    };
    if (const RoomMember* holder = find(floor.Holder())) order.push_back(holder);
    for (const Client* raised : floor.Hands())
        if (const RoomMember* m = find(raised); m && raised != floor.Holder()) order.push_back(m);
    for (const RoomMember& m : members)
        if (m.client != floor.Holder() && !floor.HandUp(m.client)) order.push_back(&m);
    return order;
}

// Replaces all state, sessions included, so sessions entered before a reload are forgotten. Stored
// rooms become permanent; an invalid stored voice type becomes "1" through Floor's constructor.
void RoomRegistry::Load(std::vector<std::string> groups, const std::vector<StoredRoom>& rooms) {
    groups_ = std::move(groups);
    rooms_.clear();
    byKey_.clear();
    sessions_.clear();
    for (const StoredRoom& stored : rooms) {
        // Names are compared by RoomNameKey, without regard to ASCII case; of two stored rooms
        // with one key, the first kept wins and the later one is skipped.
        if (byKey_.count(RoomNameKey(stored.name))) continue;
        Room room;
        room.storeId = stored.id;
        room.name = stored.name;
        room.group = stored.group;
        room.passwordHash = stored.passwordHash;
        room.adminCodeHash = stored.adminCodeHash;
        room.codec = stored.codec;
        room.ownerId = stored.ownerId;
        room.permanent = true;
        room.floor = Floor(stored.voiceType);
        Add(std::move(room));
    }
}

bool RoomRegistry::HasGroup(std::string_view group) const {
    return std::find(groups_.begin(), groups_.end(), group) != groups_.end();
}

std::size_t RoomRegistry::RoomCount(std::string_view group) const {
    return static_cast<std::size_t>(std::count_if(
        rooms_.begin(), rooms_.end(), [&](const auto& r) { return r->group == group; }));
}

std::vector<const Room*> RoomRegistry::RoomsIn(std::string_view group) const {
    std::vector<const Room*> out;
    for (const auto& r : rooms_)
        if (r->group == group) out.push_back(r.get());
    return out;
}

Room* RoomRegistry::Find(std::string_view name) {
    auto it = byKey_.find(RoomNameKey(name));
    return it == byKey_.end() ? nullptr : it->second;
}

const Room* RoomRegistry::OwnedBy(std::int64_t accountId) const {
    // Account 0 means no owner, so it never matches the unowned rooms.
    if (accountId == 0) return nullptr;
    for (const auto& r : rooms_)
        if (r->ownerId == accountId) return r.get();
    return nullptr;
}

Room& RoomRegistry::Add(Room room) {
    // Rooms are held by unique_ptr, so the Room pointers in byKey_ and in sessions stay valid when
    // rooms_ grows.
    rooms_.push_back(std::make_unique<Room>(std::move(room)));
    Room* added = rooms_.back().get();
    byKey_[RoomNameKey(added->name)] = added;
    return *added;
}

RoomRegistry::Join RoomRegistry::Enter(Room& room, Client& client, bool owner, bool invisible,
                                       std::size_t maxRooms) {
    // Membership is checked before the room limit, so re-entering a room never counts against
    // maxRooms.
    if (room.Find(client)) return Join::AlreadyMember;
    Session& session = sessions_[&client];
    if (session.rooms.size() >= maxRooms) return Join::TooManyRooms;
    session.rooms.push_back(&room);
    room.members.push_back({.client = &client, .owner = owner, .invisible = invisible});
    // Entered once, the room goes with its last member, not with the session that made it.
    room.creator = nullptr;
    return Join::Joined;
}

// The floor and the hooks are run before a temporary room is removed, because hooks need the room
// to exist. Once roomRemoved is true, the caller's room reference is dangling.
RoomRegistry::Departure RoomRegistry::Leave(Room& room, Client& client) {
    Departure out;
    auto it = std::find_if(room.members.begin(), room.members.end(),
                           [&](const RoomMember& m) { return m.client == &client; });
    if (it == room.members.end()) return out;
    out.wasMember = true;
    out.member = *it;
    room.members.erase(it);
    out.floor = room.floor.Remove(&client);
    Departing(room, client);
    if (auto s = sessions_.find(&client); s != sessions_.end()) std::erase(s->second.rooms, &room);
    // Permanent rooms stay even when empty.
    if (room.members.empty() && !room.permanent) {
        Remove(&room);
        out.roomRemoved = true;
    }
    return out;
}

std::vector<Room*> RoomRegistry::RoomsOf(const Client& client) const {
    auto it = sessions_.find(&client);
    return it == sessions_.end() ? std::vector<Room*>{} : it->second.rooms;
}

// Only empty temporary rooms this client created and nobody entered are dropped. They are
// collected first, because Remove erases from rooms_.
void RoomRegistry::Forget(const Client& client) {
    sessions_.erase(&client);
    std::vector<Room*> unused;
    for (const auto& r : rooms_)
        if (r->creator == &client && r->members.empty() && !r->permanent) unused.push_back(r.get());
    for (Room* r : unused) Remove(r);
}

// Hooks run for each member and sessions drop the room, then the Room with its members and floor
// is destroyed.
void RoomRegistry::Delete(Room& room) {
    for (const RoomMember& m : room.members) {
        Departing(room, *m.client);
        if (auto s = sessions_.find(m.client); s != sessions_.end())
            std::erase(s->second.rooms, &room);
    }
    Remove(&room);
}

void RoomRegistry::RemoveGroup(std::string_view group) { std::erase(groups_, std::string(group)); }

// Refills perMinute lines per elapsed minute, capped at burst, then spends one. With burst 5,
// perMinute 10 and 2 lines left, 30 s later gives min(5, 2 + 0.5 × 10) = 5, then 4. A refused line
// still moves lastLine.
bool RoomRegistry::TakeLine(const Client& client, const LineBudget& budget, Clock::time_point now) {
    Session& session = sessions_[&client];
    if (session.lines < 0) {
        // A session's first line starts from a full burst.
        session.lines = budget.burst;
    } else {
        const double minutes = std::chrono::duration<double>(now - session.lastLine).count() / 60;
        session.lines = std::min<double>(budget.burst, session.lines + minutes * budget.perMinute);
    }
    session.lastLine = now;
    if (session.lines < 1) return false;
    session.lines -= 1;
    return true;
}

void RoomRegistry::ServeBanner(const Client& client, std::int64_t bannerId) {
    // In each pair, first means the impression was counted and second means the click was counted.
    std::unordered_map<std::int64_t, std::pair<bool, bool>>& served = sessions_[&client].banners;
    // A session sees few banners; the oldest servings are forgotten past a bound.
    if (served.size() >= 64) served.clear();
    // Serving a banner again resets both flags, so each serving may count anew.
    served[bannerId] = {false, false};
}

bool RoomRegistry::CountBanner(const Client& client, std::int64_t bannerId, bool click) {
    auto s = sessions_.find(&client);
    if (s == sessions_.end()) return false;
    auto served = s->second.banners.find(bannerId);
    if (served == s->second.banners.end()) return false;
    // Impressions and clicks are counted apart: a click is counted even after the impression was.
    bool& counted = click ? served->second.second : served->second.first;
    if (counted) return false;
    counted = true;
    BannerCount& total = bannerCounts_[bannerId];
    total.id = bannerId;
    ++(click ? total.clicks : total.impressions);
    // Counts single events, not banners; TakeBannerCounts resets it.
    ++pendingBannerEvents_;
    return true;
}

std::vector<BannerCount> RoomRegistry::TakeBannerCounts() {
    std::vector<BannerCount> out;
    out.reserve(bannerCounts_.size());
    for (const auto& [id, count] : bannerCounts_) out.push_back(count);
    bannerCounts_.clear();
    pendingBannerEvents_ = 0;
    return out;
}

// Erases the name key and destroys the Room; callers take it out of the sessions' room lists
// first.
void RoomRegistry::Remove(Room* room) {
    byKey_.erase(RoomNameKey(room->name));
    std::erase_if(rooms_, [&](const auto& r) { return r.get() == room; });
}

void RoomRegistry::AddDepartureHook(const void* owner, DepartureHook hook) {
    // One hook per owner: adding again replaces the old hook.
    RemoveDepartureHook(owner);
    departureHooks_.emplace_back(owner, std::move(hook));
}

void RoomRegistry::RemoveDepartureHook(const void* owner) {
    std::erase_if(departureHooks_, [owner](const auto& h) { return h.first == owner; });
}

void RoomRegistry::Departing(const Room& room, const Client& client) const {
    // Hooks run in the order they were added.
    for (const auto& [owner, hook] : departureHooks_) hook(room, client);
}

}  // namespace tarnix::server
