// SPDX-License-Identifier: MIT
#include "server/rooms/RoomRegistry.h"

#include <algorithm>

#include "rooms/RoomDirectory.h"

namespace tarnix::server {

std::size_t Room::VisibleCount() const {
    return static_cast<std::size_t>(std::count_if(
        members.begin(), members.end(), [](const RoomMember& m) { return !m.invisible; }));
}

RoomMember* Room::Find(const Client& client) {
    for (RoomMember& m : members)
        if (m.client == &client) return &m;
    return nullptr;
}

std::vector<const RoomMember*> Room::FloorOrder() const {
    std::vector<const RoomMember*> order;
    order.reserve(members.size());
    for (const RoomMember& m : members)
        if (m.mic) order.push_back(&m);
    for (const Client* raised : hands) {
        for (const RoomMember& m : members) {
            if (m.client == raised && !m.mic) {
                order.push_back(&m);
                break;
            }
        }
    }
    for (const RoomMember& m : members)
        if (!m.mic && !m.hand) order.push_back(&m);
    return order;
}

void RoomRegistry::Load(std::vector<std::string> groups, const std::vector<StoredRoom>& rooms) {
    groups_ = std::move(groups);
    rooms_.clear();
    byKey_.clear();
    sessions_.clear();
    for (const StoredRoom& stored : rooms) {
        if (byKey_.count(RoomNameKey(stored.name))) continue;
        Room room;
        room.storeId = stored.id;
        room.name = stored.name;
        room.group = stored.group;
        room.passwordHash = stored.passwordHash;
        room.adminCodeHash = stored.adminCodeHash;
        room.ownerId = stored.ownerId;
        room.permanent = true;
        room.voiceType = stored.voiceType;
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
    if (accountId == 0) return nullptr;
    for (const auto& r : rooms_)
        if (r->ownerId == accountId) return r.get();
    return nullptr;
}

Room& RoomRegistry::Add(Room room) {
    rooms_.push_back(std::make_unique<Room>(std::move(room)));
    Room* added = rooms_.back().get();
    byKey_[RoomNameKey(added->name)] = added;
    return *added;
}

RoomRegistry::Join RoomRegistry::Enter(Room& room, Client& client, bool owner, bool invisible,
                                       std::size_t maxRooms) {
    if (room.Find(client)) return Join::AlreadyMember;
    Session& session = sessions_[&client];
    if (session.rooms.size() >= maxRooms) return Join::TooManyRooms;
    session.rooms.push_back(&room);
    room.members.push_back({.client = &client, .owner = owner, .invisible = invisible});
    // Entered once, the room goes with its last member, not with the session that made it.
    room.creator = nullptr;
    return Join::Joined;
}

RoomRegistry::Departure RoomRegistry::Leave(Room& room, Client& client) {
    Departure out;
    auto it = std::find_if(room.members.begin(), room.members.end(),
                           [&](const RoomMember& m) { return m.client == &client; });
    if (it == room.members.end()) return out;
    out.wasMember = true;
    out.member = *it;
    room.members.erase(it);
    std::erase(room.hands, &client);
    if (auto s = sessions_.find(&client); s != sessions_.end()) std::erase(s->second.rooms, &room);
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

void RoomRegistry::Forget(const Client& client) {
    sessions_.erase(&client);
    std::vector<Room*> unused;
    for (const auto& r : rooms_)
        if (r->creator == &client && r->members.empty() && !r->permanent) unused.push_back(r.get());
    for (Room* r : unused) Remove(r);
}

void RoomRegistry::SetMic(Room& room, const Client* holder) {
    if (holder && !room.Find(*holder)) return;
    for (RoomMember& m : room.members) m.mic = m.client == holder;
}

void RoomRegistry::SetHand(Room& room, const Client& client, bool raised) {
    RoomMember* m = room.Find(client);
    if (!m || m->hand == raised) return;
    m->hand = raised;
    if (raised)
        room.hands.push_back(m->client);
    else
        std::erase(room.hands, m->client);
}

bool RoomRegistry::TakeLine(const Client& client, const LineBudget& budget, Clock::time_point now) {
    Session& session = sessions_[&client];
    if (session.lines < 0) {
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

void RoomRegistry::Remove(Room* room) {
    byKey_.erase(RoomNameKey(room->name));
    std::erase_if(rooms_, [&](const auto& r) { return r.get() == room; });
}

}  // namespace tarnix::server
