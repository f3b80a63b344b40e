// SPDX-License-Identifier: MIT
#include "rooms/JoinBook.h"

#include "rooms/RoomDirectory.h"

namespace tarnix {

// Rooms are the same room without regard to case, as tarnixd keeps them.
void JoinBook::Remember(std::string_view room, JoinRecord record) {
    records_[RoomNameKey(room)] = std::move(record);
}

JoinRecord JoinBook::Find(std::string_view room) const {
    const auto it = records_.find(RoomNameKey(room));
    return it == records_.end() ? JoinRecord{} : it->second;
}

void JoinBook::Forget(std::string_view room) { records_.erase(RoomNameKey(room)); }

}  // namespace tarnix
