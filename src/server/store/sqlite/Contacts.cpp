// SPDX-License-Identifier: MIT
// Contact lists: who lists whom, in the order they were added.
#include "server/store/sqlite/SqliteStore.h"

namespace tarnix::server {

bool SqliteStore::AddContact(std::int64_t owner, std::int64_t contact) {
    // A pair that a constraint rejects is skipped, and the call still returns true, since only the
    // run's success is checked.
    Statement* s = db_.Prepare(
        "INSERT OR IGNORE INTO contacts(owner_id, contact_id, added_at) VALUES(?1, ?2, ?3)");
    if (!s) return false;
    s->Bind(1, owner).Bind(2, contact).Bind(3, Now());
    return s->Run();
}

bool SqliteStore::RemoveContact(std::int64_t owner, std::int64_t contact) {
    Statement* s = db_.Prepare("DELETE FROM contacts WHERE owner_id = ?1 AND contact_id = ?2");
    if (!s) return false;
    s->Bind(1, owner).Bind(2, contact);
    // Returns true if any row for this pair was deleted.
    return s->Run() && db_.Changes() > 0;
}

std::vector<std::pair<std::int64_t, std::string>> SqliteStore::Contacts(std::int64_t owner) {
    std::vector<std::pair<std::int64_t, std::string>> out;
    // The join with users drops contacts whose account row is gone. The list is ordered by the
    // contacts rowid.
    Statement* s = db_.Prepare(
        "SELECT u.id, u.nickname FROM contacts c JOIN users u ON u.id = c.contact_id "
        "WHERE c.owner_id = ?1 ORDER BY c.rowid");
    if (!s) return out;
    s->Bind(1, owner);
    while (s->Step()) out.emplace_back(s->Int(0), s->Text(1));
    return out;
}

}  // namespace tarnix::server
