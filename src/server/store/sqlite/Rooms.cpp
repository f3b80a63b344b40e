// SPDX-License-Identifier: MIT
// Room groups and the permanent rooms.
#include "server/store/sqlite/SqliteStore.h"

namespace tarnix::server {

// Names come in id order. A failed prepare also gives an empty list, so it reads the same as a
// database without groups.
std::vector<std::string> SqliteStore::RoomGroups() {
    std::vector<std::string> out;
    Statement* s = db_.Prepare("SELECT name FROM room_groups ORDER BY id");
    if (!s) return out;
    while (s->Step()) out.push_back(s->Text(0));
    return out;
}

std::vector<StoredRoom> SqliteStore::PermanentRooms() {
    std::vector<StoredRoom> out;
    // The inner join leaves out any room whose group_id has no group row. COALESCE turns a missing
    // owner into 0, the same value CreatePermanentRoom stores as NULL.
    Statement* s = db_.Prepare(
        "SELECT r.id, g.name, r.name, COALESCE(r.owner_id, 0), r.voice_type, r.password_hash, "
        "r.admin_code_hash, r.codec FROM rooms r JOIN room_groups g ON g.id = r.group_id "
        "WHERE r.permanent = 1 ORDER BY r.id");
    if (!s) return out;
    while (s->Step()) {
        out.push_back({.id = s->Int(0),
                       .group = s->Text(1),
                       .name = s->Text(2),
                       .ownerId = s->Int(3),
                       .voiceType = s->Text(4),
                       .passwordHash = s->Text(5),
                       .adminCodeHash = s->Text(6),
                       .codec = static_cast<int>(s->Int(7))});
    }
    return out;
}

std::optional<std::int64_t> SqliteStore::CreatePermanentRoom(const StoredRoom& room) {
    // The group name is turned into its id inside the statement. With an unknown group the SELECT
    // yields no row, nothing is inserted, and Changes() stays 0. A name already taken, in any
    // letter case, breaks the UNIQUE NOCASE column and makes Run fail.
    Statement* s = db_.Prepare(
        "INSERT INTO rooms(group_id, name, owner_id, voice_type, permanent, password_hash, "
        "admin_code_hash, codec) SELECT id, ?2, ?3, ?4, 1, ?5, ?6, ?7 FROM room_groups "
        "WHERE name = ?1");
    if (!s) return std::nullopt;
    s->Bind(1, room.group).Bind(2, room.name).Bind(4, room.voiceType);
    s->Bind(5, room.passwordHash).Bind(6, room.adminCodeHash).Bind(7, std::int64_t{room.codec});
    // Owner 0 means no owner and is stored as NULL.
    if (room.ownerId != 0)
        s->Bind(3, room.ownerId);
    else
        s->BindNull(3);
    // LastInsertId is read only after exactly one row was added, so it belongs to this room.
    if (!s->Run() || db_.Changes() != 1) return std::nullopt;
    return db_.LastInsertId();
}

bool SqliteStore::SetRoomVoiceType(std::int64_t roomId, std::string_view voiceType) {
    Statement* s = db_.Prepare("UPDATE rooms SET voice_type = ?2 WHERE id = ?1");
    if (!s) return false;
    s->Bind(1, roomId).Bind(2, voiceType);
    // This is false when no room has that id.
    return s->Run() && db_.Changes() == 1;
}

bool SqliteStore::DeleteRoom(std::int64_t roomId) {
    Statement* s = db_.Prepare("DELETE FROM rooms WHERE id = ?1");
    if (!s) return false;
    s->Bind(1, roomId);
    return s->Run() && db_.Changes() == 1;
}

bool SqliteStore::SetRoomCodec(std::int64_t roomId, int codec) {
    Statement* s = db_.Prepare("UPDATE rooms SET codec = ?2 WHERE id = ?1");
    if (!s) return false;
    s->Bind(1, roomId).Bind(2, std::int64_t{codec});
    return s->Run() && db_.Changes() == 1;
}

// The group name matches exactly, letter case included, because room_groups.name has no NOCASE
// collation. An unknown name gives false.
bool SqliteStore::DeleteGroup(std::string_view group) {
    // Its rooms go with it (foreign key).
    Statement* s = db_.Prepare("DELETE FROM room_groups WHERE name = ?1");
    if (!s) return false;
    s->Bind(1, group);
    return s->Run() && db_.Changes() == 1;
}

}  // namespace tarnix::server
