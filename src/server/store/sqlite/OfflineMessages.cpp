// SPDX-License-Identifier: MIT
// Messages kept for their recipient until a session of the recipient confirms them.
#include "server/store/sqlite/SqliteStore.h"

namespace tarnix::server {

std::int64_t SqliteStore::InsertOffline(const OfflineEntry& m) {
    Statement* s = db_.Prepare(
        "INSERT INTO offline_messages(recipient_id, sender_id, sender_name, html, window_name, "
        "sent_at) VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
    if (!s) return 0;
    s->Bind(1, m.recipientId).Bind(2, m.senderId).Bind(3, m.senderName).Bind(4, m.html);
    s->Bind(5, m.windowName).Bind(6, Now());
    // Returns 0 on failure. WriteBatch stores that 0 in its ids as it is.
    return s->Run() ? db_.LastInsertId() : 0;
}

std::int64_t SqliteStore::StoreOffline(const OfflineEntry& message, int maxCount,
                                       std::int64_t maxBytes) {
    // BEGIN IMMEDIATE takes the write lock before the count, so no other connection can insert
    // between the check and the insert.
    Transaction tx(db_);
    Statement* s = db_.Prepare(
        "SELECT COUNT(*), COALESCE(SUM(LENGTH(CAST(html AS BLOB))), 0) FROM offline_messages "
        "WHERE recipient_id = ?1");
    if (!s) return 0;
    s->Bind(1, message.recipientId);
    if (!s->Step()) return 0;
    const std::int64_t count = s->Int(0), bytes = s->Int(1);
    s->Reset();
    // Example: maxCount 50 with 50 stored refuses, and maxBytes 1000 with 900 stored refuses a
    // 150-byte message (1050 > 1000). Returning leaves the transaction to roll back.
    if (count >= maxCount || bytes + static_cast<std::int64_t>(message.html.size()) > maxBytes)
        return 0;
    const std::int64_t id = InsertOffline(message);
    return id && tx.Commit() ? id : 0;
}

std::int64_t SqliteStore::LastOfflineId(std::int64_t recipient) {
    Statement* s =
        db_.Prepare("SELECT COALESCE(MAX(id), 0) FROM offline_messages WHERE recipient_id = ?1");
    if (!s) return 0;
    s->Bind(1, recipient);
    // 0 when the recipient has none.
    const std::int64_t id = s->Step() ? s->Int(0) : 0;
    s->Reset();
    return id;
}

std::vector<OfflineMessage> SqliteStore::OfflineFor(std::int64_t recipient, std::int64_t afterId,
                                                    std::int64_t upToId, int maxCount,
                                                    std::size_t maxBytes) {
    std::vector<OfflineMessage> out;
    Statement* s = db_.Prepare(
        "SELECT id, sender_id, sender_name, html, window_name FROM offline_messages "
        "WHERE recipient_id = ?1 AND id > ?2 AND id <= ?3 ORDER BY id LIMIT ?4");
    if (!s) return out;
    s->Bind(1, recipient).Bind(2, afterId).Bind(3, upToId).Bind(4, std::int64_t{maxCount});
    std::size_t bytes = 0;
    while (s->Step()) {
        OfflineMessage m{s->Int(0), s->Int(1), s->Text(2), s->Text(3), s->Text(4)};
        bytes += m.html.size();
        // The first message is taken even when it is larger than maxBytes. After that, the loop
        // stops before a message that would pass the cap; sizes 60 then 50 under maxBytes 100 keep
        // only the first.
        if (!out.empty() && bytes > maxBytes) break;
        out.push_back(std::move(m));
    }
    // A break can leave the statement on a row, and Reset ends it.
    s->Reset();
    return out;
}

}  // namespace tarnix::server
