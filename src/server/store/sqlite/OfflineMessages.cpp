// SPDX-License-Identifier: MIT
// Messages kept for users who were offline, until their next logon delivers them.
#include "server/store/sqlite/SqliteStore.h"

namespace tarnix::server {

std::int64_t SqliteStore::StoreOffline(std::int64_t recipient, std::int64_t senderId,
                                       std::string_view senderName, std::string_view html,
                                       std::string_view windowName) {
    Statement* s = db_.Prepare(
        "INSERT INTO offline_messages(recipient_id, sender_id, sender_name, html, window_name, "
        "sent_at) VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
    if (!s) return 0;
    s->Bind(1, recipient).Bind(2, senderId).Bind(3, senderName).Bind(4, html).Bind(5, windowName);
    s->Bind(6, Now());
    return s->Run() ? db_.LastInsertId() : 0;
}

std::vector<OfflineMessage> SqliteStore::OfflineFor(std::int64_t recipient) {
    std::vector<OfflineMessage> out;
    Statement* s = db_.Prepare(
        "SELECT id, sender_id, sender_name, html, window_name FROM offline_messages "
        "WHERE recipient_id = ?1 ORDER BY id");
    if (!s) return out;
    s->Bind(1, recipient);
    while (s->Step()) out.push_back({s->Int(0), s->Int(1), s->Text(2), s->Text(3), s->Text(4)});
    return out;
}

void SqliteStore::DeleteOffline(std::int64_t id) {
    Statement* s = db_.Prepare("DELETE FROM offline_messages WHERE id = ?1");
    if (!s) return;
    s->Bind(1, id);
    s->Run();
}

}  // namespace tarnix::server
