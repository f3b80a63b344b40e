// SPDX-License-Identifier: MIT
// Accounts: details, password hash, photo, and the search.
#include "server/Dates.h"
#include "server/store/sqlite/SqliteStore.h"

namespace tarnix::server {

namespace {

// Column order fixes the indexes ReadAccount reads, 0 through 14. A new column must be appended
// here and read at the next index there.
constexpr const char* kAccountColumns =
    "id, nickname, password_hash, country, sex, age, email, type, restrictions, color, "
    "paint_allowed, echo_allowed, type_expires, last_ip, last_mac";

// Reads the current row of a statement that selected kAccountColumns. Booleans come back true for
// any nonzero integer.
Account ReadAccount(Statement& s) {
    Account a;
    a.id = s.Int(0);
    a.nickname = s.Text(1);
    a.passwordHash = s.Text(2);
    a.country = s.Text(3);
    a.sex = s.Text(4);
    a.age = static_cast<int>(s.Int(5));
    a.email = s.Text(6);
    a.type = static_cast<int>(s.Int(7));
    a.restrictions = s.Text(8);
    a.color = static_cast<int>(s.Int(9));
    a.paintAllowed = s.Int(10) != 0;
    a.echoAllowed = s.Int(11) != 0;
    // An empty typeExpires means the type never lapses. Once Expired reports the date past, type
    // reads as 0 in this returned copy only; the stored row keeps its type until SetUserType
    // writes it.
    a.typeExpires = s.Text(12);
    a.lastIp = s.Text(13);
    a.lastMac = s.Text(14);
    // A type past its end counts as normal wherever the account is used.
    if (!a.typeExpires.empty() && Expired(a.typeExpires, Today())) a.type = 0;
    return a;
}

}  // namespace

std::optional<Account> SqliteStore::FindByName(std::string_view nickname) {
    // Built once, so Prepare finds the same cached statement by its text on every call.
    static const std::string sql =
        std::string("SELECT ") + kAccountColumns + " FROM users WHERE nickname = ?1";
    Statement* s = db_.Prepare(sql);
    if (!s) return std::nullopt;
    s->Bind(1, nickname);
    // False means no row, or a failed step that was logged. Failures of the database as a whole
    // throw StoreUnavailable from Step instead.
    if (!s->Step()) return std::nullopt;
    Account a = ReadAccount(*s);
    // Leaves no statement sitting on a row, which would hold its read snapshot open.
    s->Reset();
    return a;
}

std::optional<Account> SqliteStore::FindById(std::int64_t id) {
    static const std::string sql =
        std::string("SELECT ") + kAccountColumns + " FROM users WHERE id = ?1";
    Statement* s = db_.Prepare(sql);
    if (!s) return std::nullopt;
    s->Bind(1, id);
    if (!s->Step()) return std::nullopt;
    Account a = ReadAccount(*s);
    s->Reset();
    return a;
}

// INSERT OR IGNORE turns a constraint conflict into zero changed rows, so Changes() != 1 gives
// nullopt rather than an SQL error. type_expires, last_ip, last_mac and photo are left to the
// table's defaults.
std::optional<std::int64_t> SqliteStore::CreateAccount(const Account& a) {
    Statement* s = db_.Prepare(
        "INSERT OR IGNORE INTO users(nickname, password_hash, country, sex, age, email, type, "
        "restrictions, color, paint_allowed, echo_allowed, created_at) "
        "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)");
    if (!s) return std::nullopt;
    s->Bind(1, a.nickname).Bind(2, a.passwordHash).Bind(3, a.country).Bind(4, a.sex);
    s->Bind(5, std::int64_t{a.age}).Bind(6, a.email).Bind(7, std::int64_t{a.type});
    s->Bind(8, a.restrictions).Bind(9, std::int64_t{a.color});
    s->Bind(10, std::int64_t{a.paintAllowed}).Bind(11, std::int64_t{a.echoAllowed});
    s->Bind(12, Now());
    if (!s->Run() || db_.Changes() != 1) return std::nullopt;
    // The new row's id; nothing else ran on the connection since the insert.
    return db_.LastInsertId();
}

bool SqliteStore::UpdateDetails(std::int64_t id, std::string_view nickname,
                                std::string_view country, std::string_view sex, int age) {
    // OR IGNORE makes a conflict that a constraint rejects change no row, so the result is false,
    // the same as for an unknown id.
    Statement* s = db_.Prepare(
        "UPDATE OR IGNORE users SET nickname = ?2, country = ?3, sex = ?4, age = ?5 "
        "WHERE id = ?1");
    if (!s) return false;
    s->Bind(1, id).Bind(2, nickname).Bind(3, country).Bind(4, sex).Bind(5, std::int64_t{age});
    // SQLite counts every matched row as changed, so writing values already stored still returns
    // true.
    return s->Run() && db_.Changes() == 1;
}

bool SqliteStore::UpdatePassword(std::int64_t id, std::string_view hash) {
    // Like the setters below, this returns false when no row has this id or the statement fails.
    Statement* s = db_.Prepare("UPDATE users SET password_hash = ?2 WHERE id = ?1");
    if (!s) return false;
    s->Bind(1, id).Bind(2, hash);
    return s->Run() && db_.Changes() == 1;
}

bool SqliteStore::SetRestrictions(std::int64_t id, std::string_view restrictions) {
    Statement* s = db_.Prepare("UPDATE users SET restrictions = ?2 WHERE id = ?1");
    if (!s) return false;
    s->Bind(1, id).Bind(2, restrictions);
    return s->Run() && db_.Changes() == 1;
}

bool SqliteStore::SetUserType(std::int64_t id, int type, std::string_view expires) {
    Statement* s = db_.Prepare("UPDATE users SET type = ?2, type_expires = ?3 WHERE id = ?1");
    if (!s) return false;
    s->Bind(1, id).Bind(2, std::int64_t{type}).Bind(3, expires);
    return s->Run() && db_.Changes() == 1;
}

bool SqliteStore::SetPermissions(std::int64_t id, bool paint, bool echo) {
    Statement* s =
        db_.Prepare("UPDATE users SET paint_allowed = ?2, echo_allowed = ?3 WHERE id = ?1");
    if (!s) return false;
    s->Bind(1, id).Bind(2, std::int64_t{paint}).Bind(3, std::int64_t{echo});
    return s->Run() && db_.Changes() == 1;
}

bool SqliteStore::SetColor(std::int64_t id, int color) {
    Statement* s = db_.Prepare("UPDATE users SET color = ?2 WHERE id = ?1");
    if (!s) return false;
    s->Bind(1, id).Bind(2, std::int64_t{color});
    return s->Run() && db_.Changes() == 1;
}

bool SqliteStore::DeleteAccount(std::int64_t id) {
    // Contacts and waiting messages go with the row (foreign keys); history rows name both
    // partners by value, so the other side keeps them.
    Statement* s = db_.Prepare("DELETE FROM users WHERE id = ?1");
    if (!s) return false;
    s->Bind(1, id);
    return s->Run() && db_.Changes() == 1;
}

bool SqliteStore::SetLastLogon(std::int64_t id, std::string_view ip, std::string_view mac) {
    Statement* s = db_.Prepare("UPDATE users SET last_ip = ?2, last_mac = ?3 WHERE id = ?1");
    if (!s) return false;
    s->Bind(1, id).Bind(2, ip).Bind(3, mac);
    return s->Run() && db_.Changes() == 1;
}

std::string SqliteStore::Photo(std::int64_t id) {
    Statement* s = db_.Prepare("SELECT photo FROM users WHERE id = ?1");
    if (!s) return {};
    s->Bind(1, id);
    // No row, a NULL photo and a failed prepare all give an empty string, since Text turns a NULL
    // column into one.
    if (!s->Step()) return {};
    std::string photo = s->Text(0);
    s->Reset();
    return photo;
}

bool SqliteStore::SetPhoto(std::int64_t id, std::string_view jpeg) {
    Statement* s = db_.Prepare("UPDATE users SET photo = ?2 WHERE id = ?1");
    if (!s) return false;
    s->Bind(1, id);
    // An empty photo is stored as NULL, which Photo() reads back as empty.
    if (jpeg.empty())
        s->BindNull(2);
    else
        s->BindBlob(2, jpeg);
    // Success means only that the statement ran; it does not tell whether a row had this id.
    return s->Run();
}

std::vector<Account> SqliteStore::Find(const FindQuery& q, int limit) {
    std::vector<Account> out;
    // One fixed statement: a criterion that is not set binds NULL and matches everyone.
    // Unknown ages (0) never match an age bound.
    static const std::string sql =
        std::string("SELECT ") + kAccountColumns +
        " FROM users WHERE (?1 IS NULL OR nickname = ?1) AND (?2 IS NULL OR sex = ?2)"
        " AND (?3 IS NULL OR country = ?3) AND (?4 IS NULL OR (age > 0 AND age >= ?4))"
        " AND (?5 IS NULL OR (age > 0 AND age <= ?5)) ORDER BY nickname LIMIT ?6";
    Statement* s = db_.Prepare(sql);
    if (!s) return out;
    // Parameters left unbound stay NULL because Prepare hands back the cached statement after
    // Reset, which clears earlier bindings. Example: with only ageMin = 18 set, a row aged 25
    // matches and one aged 0 does not.
    if (q.name) s->Bind(1, *q.name);
    if (q.sex) s->Bind(2, *q.sex);
    if (q.country) s->Bind(3, *q.country);
    if (q.ageMin) s->Bind(4, std::int64_t{*q.ageMin});
    if (q.ageMax) s->Bind(5, std::int64_t{*q.ageMax});
    // A negative limit means no limit in SQLite.
    s->Bind(6, std::int64_t{limit});
    while (s->Step()) out.push_back(ReadAccount(*s));
    return out;
}

}  // namespace tarnix::server
