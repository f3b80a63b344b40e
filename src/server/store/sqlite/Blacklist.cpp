// SPDX-License-Identifier: MIT
// The black list: one row per nickname, with the IP and adapter address barred with it.
#include "server/store/sqlite/SqliteStore.h"

namespace tarnix::server {

bool SqliteStore::IsBanned(std::string_view nickname, std::string_view ip, std::string_view mac,
                           std::string_view today) {
    // One indexed look-up per value; an empty value is not looked up, so it matches no row
    // and a row's empty address matches nobody.
    static constexpr const char* kLookups[] = {
        "SELECT 1 FROM bans WHERE nickname = ?1 AND (expires = '' OR expires >= ?2) LIMIT 1",
        "SELECT 1 FROM bans WHERE ip = ?1 AND (expires = '' OR expires >= ?2) LIMIT 1",
        "SELECT 1 FROM bans WHERE mac = ?1 AND (expires = '' OR expires >= ?2) LIMIT 1",
    };
    const std::string_view values[] = {nickname, ip, mac};
    for (int i = 0; i < 3; ++i) {
        if (values[i].empty()) continue;
        Statement* s = db_.Prepare(kLookups[i]);
        if (!s) continue;
        s->Bind(1, values[i]).Bind(2, today);
        const bool found = s->Step();
        s->Reset();
        if (found) return true;
    }
    return false;
}

std::vector<Ban> SqliteStore::Bans() {
    std::vector<Ban> out;
    Statement* s = db_.Prepare("SELECT nickname, ip, mac, expires FROM bans ORDER BY nickname");
    if (!s) return out;
    while (s->Step()) out.push_back({s->Text(0), s->Text(1), s->Text(2), s->Text(3)});
    return out;
}

bool SqliteStore::AddBan(const Ban& ban) {
    Statement* s = db_.Prepare(
        "INSERT OR IGNORE INTO bans(nickname, ip, mac, expires) VALUES(?1, ?2, ?3, ?4)");
    if (!s) return false;
    s->Bind(1, ban.nickname).Bind(2, ban.ip).Bind(3, ban.mac).Bind(4, ban.expires);
    return s->Run() && db_.Changes() == 1;
}

bool SqliteStore::SetBanExpiry(std::string_view nickname, std::string_view expires) {
    Statement* s = db_.Prepare("UPDATE bans SET expires = ?2 WHERE nickname = ?1");
    if (!s) return false;
    s->Bind(1, nickname).Bind(2, expires);
    return s->Run() && db_.Changes() == 1;
}

bool SqliteStore::DeleteBan(std::string_view nickname) {
    Statement* s = db_.Prepare("DELETE FROM bans WHERE nickname = ?1");
    if (!s) return false;
    s->Bind(1, nickname);
    return s->Run() && db_.Changes() == 1;
}

}  // namespace tarnix::server
