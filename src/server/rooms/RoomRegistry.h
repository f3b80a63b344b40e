// SPDX-License-Identifier: MIT
// The rooms tarnixd serves, in memory: the groups, every room with its members in arrival
// order and its floor (Floor.h), and which rooms each session is in. The store is read once at
// start (groups and permanent rooms); temporary rooms exist only here and go with their last
// member. The registry says nothing to anybody: the room handlers decide what the members are told.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "server/Config.h"
#include "server/rooms/Floor.h"
#include "server/store/Store.h"

namespace tarnix::server {

struct Client;

struct RoomMember {
    Client* client = nullptr;
    bool owner = false;
    bool invisible = false;
    bool video = false;  // announced VCapON and has not stopped
};

struct Room {
    std::int64_t storeId = 0;  // 0 for a temporary room
    std::string name, group;
    // Salted hashes; empty: no password / no admin code.
    std::string passwordHash, adminCodeHash;
    std::int64_t ownerId = 0;  // the account that made it, 0 for none
    bool permanent = false;
    int codec = -1;  // voice codec number an administrator set, -1: none (clients ignore it)
    // The session that made a temporary room; the room goes with that session when nobody
    // ever entered it.
    const Client* creator = nullptr;
    std::vector<RoomMember> members;  // arrival order
    Floor floor;                      // microphone, hands, voice type

    bool Locked() const { return !passwordHash.empty(); }
    std::size_t VisibleCount() const;
    RoomMember* Find(const Client& client);
    // Members as the floor orders them: the microphone holder, the raised hands in order,
    // then everybody else in arrival order.
    std::vector<const RoomMember*> FloorOrder() const;
};

class RoomRegistry {
public:
    using Clock = std::chrono::steady_clock;

    void Load(std::vector<std::string> groups, const std::vector<StoredRoom>& rooms);

    const std::vector<std::string>& Groups() const { return groups_; }
    bool HasGroup(std::string_view group) const;
    std::size_t RoomCount(std::string_view group) const;
    // The rooms of a group, oldest first.
    std::vector<const Room*> RoomsIn(std::string_view group) const;
    std::size_t Size() const { return rooms_.size(); }

    // By name, without regard to ASCII case.
    Room* Find(std::string_view name);
    // A room the account made that still exists, or null.
    const Room* OwnedBy(std::int64_t accountId) const;
    // Adds a room; its name must be free.
    Room& Add(Room room);

    enum class Join { Joined, AlreadyMember, TooManyRooms };
    Join Enter(Room& room, Client& client, bool owner, bool invisible, std::size_t maxRooms);

    struct Departure {
        bool wasMember = false;
        RoomMember member;         // as it was
        Floor::Events floor;       // the microphone it held, and who got it next
        bool roomRemoved = false;  // a temporary room emptied: the Room is gone
    };
    // Takes the client out of the room, its microphone and hand with it.
    Departure Leave(Room& room, Client& client);
    // The rooms the client is in, in the order it entered them.
    std::vector<Room*> RoomsOf(const Client& client) const;
    // The session ended: forgets it and the empty temporary rooms it made. Call after it
    // left its rooms.
    void Forget(const Client& client);

    // Takes the room out of the registry (it was closed); its members are not told.
    void Delete(Room& room);
    // Takes the group out of the list; delete its rooms first.
    void RemoveGroup(std::string_view group);

    // Called for every member who goes out of a room (Leave, Delete) while the room still
    // exists: the media relays close that member's connections to it. One hook per owner;
    // the owner removes it before it goes.
    using DepartureHook = std::function<void(const Room&, const Client&)>;
    void AddDepartureHook(const void* owner, DepartureHook hook);
    void RemoveDepartureHook(const void* owner);

    // One room line from the client: false once its budget is spent.
    bool TakeLine(const Client& client, const LineBudget& budget, Clock::time_point now);

    // Banners: each serving to a session may count one impression and one click.
    void ServeBanner(const Client& client, std::int64_t bannerId);
    // True when the serving's impression (or click) was not counted yet; it is added to the
    // counts waiting to be written.
    bool CountBanner(const Client& client, std::int64_t bannerId, bool click);
    std::size_t PendingBannerEvents() const { return pendingBannerEvents_; }
    // The waiting counts, taken.
    std::vector<BannerCount> TakeBannerCounts();

private:
    struct Session {
        std::vector<Room*> rooms;
        double lines = -1;  // left in the budget; below 0: not yet used
        Clock::time_point lastLine{};
        // Banners served and not yet fully counted: shown, clicked.
        std::unordered_map<std::int64_t, std::pair<bool, bool>> banners;
    };

    void Remove(Room* room);

    std::vector<std::string> groups_;
    std::vector<std::unique_ptr<Room>> rooms_;  // oldest first
    std::unordered_map<std::string, Room*> byKey_;
    std::unordered_map<const Client*, Session> sessions_;
    std::unordered_map<std::int64_t, BannerCount> bannerCounts_;
    std::size_t pendingBannerEvents_ = 0;
    std::vector<std::pair<const void*, DepartureHook>> departureHooks_;
    void Departing(const Room& room, const Client& client) const;
};

}  // namespace tarnix::server
