// SPDX-License-Identifier: MIT
// How the client last asked to enter each room: the password and the invisible flag it
// sent. A room window that must enter its room again after a new logon asks here; the
// passwords are kept in memory only. Pure.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace tarnix {

struct JoinRecord {
    std::string group;
    std::string password;
    std::string invisible = "0";
};

class JoinBook {
public:
    void Remember(std::string_view room, JoinRecord record);
    // The record of the last JoinRoom for the room; an empty one when there was none.
    JoinRecord Find(std::string_view room) const;
    void Forget(std::string_view room);

private:
    std::unordered_map<std::string, JoinRecord> records_;
};

}  // namespace tarnix
