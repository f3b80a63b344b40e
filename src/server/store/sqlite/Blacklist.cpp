// SPDX-License-Identifier: MIT
// The black list of nicknames, IP addresses and adapter addresses.
#include "server/store/sqlite/SqliteStore.h"

namespace tarnix::server {

bool SqliteStore::IsBlacklisted(std::string_view kind, std::string_view value) {
    if (value.empty()) return false;
    Statement* s = db_.Prepare("SELECT 1 FROM blacklist WHERE kind = ?1 AND value = ?2");
    if (!s) return false;
    s->Bind(1, kind).Bind(2, value);
    const bool found = s->Step();
    s->Reset();
    return found;
}

bool SqliteStore::AddBlacklist(std::string_view kind, std::string_view value) {
    Statement* s = db_.Prepare("INSERT OR IGNORE INTO blacklist(kind, value) VALUES(?1, ?2)");
    if (!s) return false;
    s->Bind(1, kind).Bind(2, value);
    return s->Run();
}

}  // namespace tarnix::server
