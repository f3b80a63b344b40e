// SPDX-License-Identifier: MIT
// The rooms tarnixd serves, in memory: the groups, every room with its members in arrival
// order, who holds the microphone and whose hands are up, and which rooms each session is
// in. The store is read once at start (groups and permanent rooms); temporary rooms exist
// only here and go with their last member. The registry says nothing to anybody: the room
// handlers decide what the members are told.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "server/Config.h"
#include "server/store/Store.h"

namespace tarnix::server {

struct Client;

struct RoomMember {
    Client* client = nullptr;
    bool owner = false;
    bool invisible = false;
    bool hand = false;  // raised; its place in the queue is Room::hands
    bool mic = false;
};

struct Room {
    std::int64_t storeId = 0;  // 0 for a temporary room
    std::string name, group;
    // Salted hashes; empty: no password / no admin code.
    std::string passwordHash, adminCodeHash;
    std::int64_t ownerId = 0;  // the account that made it, 0 for none
    bool permanent = false;
    std::string voiceType = "1";
    // The session that made a temporary room; the room goes with that session when nobody
    // ever entered it.
    const Client* creator = nullptr;
    std::vector<RoomMember> members;  // arrival order
    std::vector<Client*> hands;       // raised hands, in the order they went up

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
        RoomMember member;         // as it was, microphone and hand included
        bool roomRemoved = false;  // a temporary room emptied: the Room is gone
    };
    // Takes the client out of the room, its microphone and hand with it.
    Departure Leave(Room& room, Client& client);
    // The rooms the client is in, in the order it entered them.
    std::vector<Room*> RoomsOf(const Client& client) const;
    // The session ended: forgets it and the empty temporary rooms it made. Call after it
    // left its rooms.
    void Forget(const Client& client);

    // Floor: the microphone goes to the member (null: nobody holds it); a hand goes up or
    // down. Both are no-ops for non-members.
    void SetMic(Room& room, const Client* holder);
    void SetHand(Room& room, const Client& client, bool raised);

    // One room line from the client: false once its budget is spent.
    bool TakeLine(const Client& client, const LineBudget& budget, Clock::time_point now);

private:
    struct Session {
        std::vector<Room*> rooms;
        double lines = -1;  // left in the budget; below 0: not yet used
        Clock::time_point lastLine{};
    };

    void Remove(Room* room);

    std::vector<std::string> groups_;
    std::vector<std::unique_ptr<Room>> rooms_;  // oldest first
    std::unordered_map<std::string, Room*> byKey_;
    std::unordered_map<const Client*, Session> sessions_;
};

}  // namespace tarnix::server
