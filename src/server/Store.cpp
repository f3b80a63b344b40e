// SPDX-License-Identifier: MIT
#include "server/Store.h"

#include <chrono>

#include "server/PasswordHash.h"

namespace tarnix::server {

namespace {

// Whole seconds since the system clock's epoch, with any fraction cut off. It stamps created_at,
// added_at and sent_at, so those columns follow wall-clock time rather than a steady clock.
std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Schema steps in order; a database remembers how many it has taken (user_version).
const std::vector<std::string_view> kMigrations = {
    R"sql(
CREATE TABLE users(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  nickname TEXT NOT NULL UNIQUE COLLATE NOCASE,
  password_hash TEXT NOT NULL,
  country TEXT NOT NULL DEFAULT '',
  sex TEXT NOT NULL DEFAULT '',
  age INTEGER NOT NULL DEFAULT 0,
  email TEXT NOT NULL DEFAULT '',
  type INTEGER NOT NULL DEFAULT 0,
  restrictions TEXT NOT NULL DEFAULT '0000',
  color INTEGER NOT NULL DEFAULT 0,
  paint_allowed INTEGER NOT NULL DEFAULT 1,
  echo_allowed INTEGER NOT NULL DEFAULT 1,
  photo BLOB,
  created_at INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE contacts(
  owner_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  contact_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  added_at INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY(owner_id, contact_id)
);
CREATE INDEX contacts_by_contact ON contacts(contact_id);
CREATE TABLE offline_messages(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  recipient_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  sender_id INTEGER NOT NULL,
  sender_name TEXT NOT NULL,
  html TEXT NOT NULL,
  window_name TEXT NOT NULL,
  sent_at INTEGER NOT NULL
);
CREATE INDEX offline_by_recipient ON offline_messages(recipient_id, id);
CREATE TABLE history(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  sender_id INTEGER NOT NULL,
  recipient_id INTEGER NOT NULL,
  sender_name TEXT NOT NULL,
  recipient_name TEXT NOT NULL,
  html TEXT NOT NULL,
  sent_at INTEGER NOT NULL,
  hidden_by_sender INTEGER NOT NULL DEFAULT 0,
  hidden_by_recipient INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX history_by_sender ON history(sender_id, recipient_id, id);
CREATE INDEX history_by_recipient ON history(recipient_id, sender_id, id);
CREATE TABLE info_lines(id INTEGER PRIMARY KEY AUTOINCREMENT, line TEXT NOT NULL);
CREATE TABLE blacklist(
  kind TEXT NOT NULL,
  value TEXT NOT NULL COLLATE NOCASE,
  PRIMARY KEY(kind, value)
);
CREATE TABLE room_groups(id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL UNIQUE);
CREATE TABLE rooms(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  group_id INTEGER NOT NULL REFERENCES room_groups(id) ON DELETE CASCADE,
  name TEXT NOT NULL UNIQUE COLLATE NOCASE,
  owner_id INTEGER,
  topic TEXT NOT NULL DEFAULT '',
  voice_type TEXT NOT NULL DEFAULT '1',
  permanent INTEGER NOT NULL DEFAULT 1
);
CREATE TABLE banners(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  picture TEXT NOT NULL,
  link TEXT NOT NULL DEFAULT ''
);
)sql",
};

// The column order here must match the indices ReadAccount reads (0 to 11). photo and created_at
// are left out, so account lookups never load the photo blob.
constexpr const char* kAccountColumns =
    "id, nickname, password_hash, country, sex, age, email, type, restrictions, color, "
    "paint_allowed, echo_allowed";

}  // namespace

// Both failure paths copy the database's error text into error_ for the caller. Migrations run
// only after the connection reports itself usable.
bool Store::Open() {
    if (!db_.Ok()) {
        error_ = db_.Error();
        return false;
    }
    if (!db_.Migrate(kMigrations)) {
        error_ = db_.Error();
        return false;
    }
    return true;
}

// Reads the current row of a statement that selected kAccountColumns, by position. A column added
// to that list must be read here at the same index. Integer fields are narrowed to int, and the
// two flags become true for any nonzero value.
Account Store::ReadAccount(Statement& s) {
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
    return a;
}

// The nickname column is COLLATE NOCASE, so the comparison ignores ASCII case: "Alice" and "alice"
// find the same row. Returns nullopt both when the statement cannot be prepared and when no row
// matches.
std::optional<Account> Store::FindByName(std::string_view nickname) {
    // Built once, on the first call, because it joins the shared column list onto the query.
    static const std::string sql =
        std::string("SELECT ") + kAccountColumns + " FROM users WHERE nickname = ?1";
    Statement* s = db_.Prepare(sql);
    if (!s) return std::nullopt;
    s->Bind(1, nickname);
    if (!s->Step()) return std::nullopt;
    Account a = ReadAccount(*s);
    s->Reset();
    return a;
}

std::optional<Account> Store::FindById(std::int64_t id) {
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

// INSERT OR IGNORE turns a taken nickname (unique, case-insensitive) into zero changed rows. That
// case and any failure both return nullopt, so callers cannot tell "name taken" from an error. On
// success it returns the new row id. The photo column is left NULL.
std::optional<std::int64_t> Store::CreateAccount(const Account& a) {
    Statement* s = db_.Prepare(
        "INSERT OR IGNORE INTO users(nickname, password_hash, country, sex, age, email, type, "
        "restrictions, color, paint_allowed, echo_allowed, created_at) "
        "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)");
    if (!s) return std::nullopt;
    s->Bind(1, a.nickname).Bind(2, a.passwordHash).Bind(3, a.country).Bind(4, a.sex);
    s->Bind(5, std::int64_t{a.age}).Bind(6, a.email).Bind(7, std::int64_t{a.type});
    s->Bind(8, a.restrictions).Bind(9, std::int64_t{a.color});
    // The two bools are stored as 0 or 1.
    s->Bind(10, std::int64_t{a.paintAllowed}).Bind(11, std::int64_t{a.echoAllowed});
    s->Bind(12, Now());
    if (!s->Run() || db_.Changes() != 1) return std::nullopt;
    return db_.LastInsertId();
}

// Returns false when the id does not exist. It also returns false when the new nickname already
// belongs to another account: OR IGNORE skips a row that would break the UNIQUE constraint,
// leaving zero changes.
bool Store::UpdateDetails(std::int64_t id, std::string_view nickname, std::string_view country,
                          std::string_view sex, int age) {
    Statement* s = db_.Prepare(
        "UPDATE OR IGNORE users SET nickname = ?2, country = ?3, sex = ?4, age = ?5 "
        "WHERE id = ?1");
    if (!s) return false;
    s->Bind(1, id).Bind(2, nickname).Bind(3, country).Bind(4, sex).Bind(5, std::int64_t{age});
    return s->Run() && db_.Changes() == 1;
}

// Returns false when no account has this id.
bool Store::UpdatePassword(std::int64_t id, std::string_view hash) {
    Statement* s = db_.Prepare("UPDATE users SET password_hash = ?2 WHERE id = ?1");
    if (!s) return false;
    s->Bind(1, id).Bind(2, hash);
    return s->Run() && db_.Changes() == 1;
}

// Returns an empty string when the statement fails or no account has this id. Callers see the same
// result for "no photo" and "no account".
std::string Store::Photo(std::int64_t id) {
    Statement* s = db_.Prepare("SELECT photo FROM users WHERE id = ?1");
    if (!s) return {};
    s->Bind(1, id);
    if (!s->Step()) return {};
    std::string photo = s->Text(0);
    s->Reset();
    return photo;
}

// An empty jpeg stores NULL, clearing the photo. The result is Run's alone, with no check of the
// changed-row count.
bool Store::SetPhoto(std::int64_t id, std::string_view jpeg) {
    Statement* s = db_.Prepare("UPDATE users SET photo = ?2 WHERE id = ?1");
    if (!s) return false;
    s->Bind(1, id);
    if (jpeg.empty()) s->BindNull(2);
    else s->BindBlob(2, jpeg);
    return s->Run();
}

// The (owner, contact) primary key makes adding an existing pair a no-op that still reports
// success.
bool Store::AddContact(std::int64_t owner, std::int64_t contact) {
    Statement* s = db_.Prepare(
        "INSERT OR IGNORE INTO contacts(owner_id, contact_id, added_at) VALUES(?1, ?2, ?3)");
    if (!s) return false;
    s->Bind(1, owner).Bind(2, contact).Bind(3, Now());
    return s->Run();
}

// Returns false when the pair was not in the list.
bool Store::RemoveContact(std::int64_t owner, std::int64_t contact) {
    Statement* s = db_.Prepare("DELETE FROM contacts WHERE owner_id = ?1 AND contact_id = ?2");
    if (!s) return false;
    s->Bind(1, owner).Bind(2, contact);
    return s->Run() && db_.Changes() > 0;
}

// The join keeps only contacts whose user row exists. Rows come back in the order of the contacts
// table's rowid.
std::vector<std::pair<std::int64_t, std::string>> Store::Contacts(std::int64_t owner) {
    std::vector<std::pair<std::int64_t, std::string>> out;
    Statement* s = db_.Prepare(
        "SELECT u.id, u.nickname FROM contacts c JOIN users u ON u.id = c.contact_id "
        "WHERE c.owner_id = ?1 ORDER BY c.rowid");
    if (!s) return out;
    s->Bind(1, owner);
    while (s->Step()) out.emplace_back(s->Int(0), s->Text(1));
    return out;
}

// The reverse of Contacts: it lists every owner whose list holds this user, using the
// contacts_by_contact index.
std::vector<std::int64_t> Store::ContactHolders(std::int64_t contact) {
    std::vector<std::int64_t> out;
    Statement* s = db_.Prepare("SELECT owner_id FROM contacts WHERE contact_id = ?1");
    if (!s) return out;
    s->Bind(1, contact);
    while (s->Step()) out.push_back(s->Int(0));
    return out;
}

// An empty value counts as not blacklisted, without a query. kind must match exactly; value
// matches without regard to case (NOCASE). A statement that cannot be prepared also reads as not
// blacklisted.
bool Store::IsBlacklisted(std::string_view kind, std::string_view value) {
    if (value.empty()) return false;
    Statement* s = db_.Prepare("SELECT 1 FROM blacklist WHERE kind = ?1 AND value = ?2");
    if (!s) return false;
    s->Bind(1, kind).Bind(2, value);
    const bool found = s->Step();
    s->Reset();
    return found;
}

// A pair that is already present is ignored, and the call still reports success.
bool Store::AddBlacklist(std::string_view kind, std::string_view value) {
    Statement* s = db_.Prepare("INSERT OR IGNORE INTO blacklist(kind, value) VALUES(?1, ?2)");
    if (!s) return false;
    s->Bind(1, kind).Bind(2, value);
    return s->Run();
}

// Lines come back in insertion order, by id.
std::vector<std::string> Store::InfoLines() {
    std::vector<std::string> out;
    Statement* s = db_.Prepare("SELECT line FROM info_lines ORDER BY id");
    if (!s) return out;
    while (s->Step()) out.push_back(s->Text(0));
    return out;
}

// Returns the new message id, or 0 on failure. AUTOINCREMENT ids start at 1, so 0 never names a
// stored message.
std::int64_t Store::StoreOffline(std::int64_t recipient, std::int64_t senderId,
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

// Only reads the messages, oldest first. Each one stays stored until DeleteOffline is called with
// its id.
std::vector<OfflineMessage> Store::OfflineFor(std::int64_t recipient) {
    std::vector<OfflineMessage> out;
    Statement* s = db_.Prepare(
        "SELECT id, sender_id, sender_name, html, window_name FROM offline_messages "
        "WHERE recipient_id = ?1 ORDER BY id");
    if (!s) return out;
    s->Bind(1, recipient);
    while (s->Step()) out.push_back({s->Int(0), s->Int(1), s->Text(2), s->Text(3), s->Text(4)});
    return out;
}

// The outcome is not reported; deleting an id that does not exist changes nothing.
void Store::DeleteOffline(std::int64_t id) {
    Statement* s = db_.Prepare("DELETE FROM offline_messages WHERE id = ?1");
    if (!s) return;
    s->Bind(1, id);
    s->Run();
}

// Only buffers the row in memory; nothing reaches the table until FlushHistory runs. sent_at is
// taken now, at queue time, not when the row is written.
void Store::QueueHistory(std::int64_t senderId, std::string_view senderName,
                         std::int64_t recipientId, std::string_view recipientName,
                         std::string_view html) {
    pendingHistory_.push_back({senderId, recipientId, std::string(senderName),
                               std::string(recipientName), std::string(html), Now()});
}

// Writes every buffered row inside one transaction. The buffer is cleared only when the commit
// succeeds, so after a failed commit the same rows are tried again on the next flush. The results
// of the individual inserts are not checked.
void Store::FlushHistory() {
    if (pendingHistory_.empty()) return;
    Transaction tx(db_);
    Statement* s = db_.Prepare(
        "INSERT INTO history(sender_id, recipient_id, sender_name, recipient_name, html, "
        "sent_at) VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
    if (!s) return;
    for (const PendingHistoryRow& r : pendingHistory_) {
        // Reset makes the one prepared insert reusable for the next row's bindings.
        s->Reset();
        s->Bind(1, r.senderId).Bind(2, r.recipientId).Bind(3, r.senderName);
        s->Bind(4, r.recipientName).Bind(5, r.html).Bind(6, r.sentAt);
        s->Run();
    }
    if (tx.Commit()) pendingHistory_.clear();
}

// The flush first makes queued messages visible to the query. Example: owner 5 sent id 10 to 7 and
// id 11 to 9, then received id 12 from 7. Partner 7 has last 12 and partner 9 has last 11, so the
// result is 7 then 9. Messages the owner hid do not count.
std::vector<std::pair<std::int64_t, std::string>> Store::HistoryPartners(std::int64_t owner) {
    FlushHistory();
    std::vector<std::pair<std::int64_t, std::string>> out;
    // The partner's current nickname when the account still exists, else the one the
    // latest message carried.
    Statement* s = db_.Prepare(
        "SELECT p.partner, COALESCE(u.nickname, p.name), p.last FROM ("
        "  SELECT partner, name, MAX(id) AS last FROM ("
        "    SELECT recipient_id AS partner, recipient_name AS name, id FROM history"
        "      WHERE sender_id = ?1 AND hidden_by_sender = 0"
        "    UNION ALL"
        "    SELECT sender_id, sender_name, id FROM history"
        "      WHERE recipient_id = ?1 AND hidden_by_recipient = 0)"
        "  GROUP BY partner) p "
        "LEFT JOIN users u ON u.id = p.partner ORDER BY p.last DESC");
    if (!s) return out;
    s->Bind(1, owner);
    while (s->Step()) out.emplace_back(s->Int(0), s->Text(1));
    return out;
}

// The inner query takes the newest limit messages; the outer one puts them back in ascending
// order. Example: visible ids 1 to 5 with limit 3 give 3, 4, 5, oldest first. The second column is
// true when the owner sent the line.
std::vector<HistoryLine> Store::History(std::int64_t owner, std::int64_t partner, int limit) {
    FlushHistory();
    std::vector<HistoryLine> out;
    Statement* s = db_.Prepare(
        "SELECT sender_name, sender_id = ?1, html, sent_at FROM ("
        "  SELECT id, sender_id, sender_name, html, sent_at FROM history"
        "    WHERE (sender_id = ?1 AND recipient_id = ?2 AND hidden_by_sender = 0)"
        "       OR (sender_id = ?2 AND recipient_id = ?1 AND hidden_by_recipient = 0)"
        "    ORDER BY id DESC LIMIT ?3) ORDER BY id");
    if (!s) return out;
    s->Bind(1, owner).Bind(2, partner).Bind(3, std::int64_t{limit});
    while (s->Step()) out.push_back({s->Text(0), s->Int(1) != 0, s->Text(2), s->Int(3)});
    return out;
}

// The flush comes first so that queued messages are hidden too. Example: A sent to B, and A
// deletes the conversation. That sets hidden_by_sender, and B still sees the message. When B
// deletes later, hidden_by_recipient is set as well, and the third statement removes the row.
void Store::DeleteHistory(std::int64_t owner, std::int64_t partner) {
    FlushHistory();
    // Each side hides its own copy; a message both sides hid is gone.
    Transaction tx(db_);
    Statement* s = db_.Prepare(
        "UPDATE history SET hidden_by_sender = 1 WHERE sender_id = ?1 AND recipient_id = ?2");
    if (!s) return;
    s->Bind(1, owner).Bind(2, partner);
    s->Run();
    s = db_.Prepare(
        "UPDATE history SET hidden_by_recipient = 1 "
        "WHERE recipient_id = ?1 AND sender_id = ?2");
    if (!s) return;
    s->Bind(1, owner).Bind(2, partner);
    s->Run();
    s = db_.Prepare(
        "DELETE FROM history WHERE hidden_by_sender = 1 AND hidden_by_recipient = 1 AND "
        "((sender_id = ?1 AND recipient_id = ?2) OR (sender_id = ?2 AND recipient_id = ?1))");
    if (!s) return;
    s->Bind(1, owner).Bind(2, partner);
    s->Run();
    tx.Commit();
}

// name, sex and country are exact matches; name ignores case because of its column collation.
// Example: ageMin 30 with ageMax 40 keeps ages 31, 38 and 40, and drops 0. Results are sorted by
// nickname under NOCASE and cut at limit.
std::vector<Account> Store::Find(const FindQuery& q, int limit) {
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
    if (q.name) s->Bind(1, *q.name);
    if (q.sex) s->Bind(2, *q.sex);
    if (q.country) s->Bind(3, *q.country);
    if (q.ageMin) s->Bind(4, std::int64_t{*q.ageMin});
    if (q.ageMax) s->Bind(5, std::int64_t{*q.ageMax});
    s->Bind(6, std::int64_t{limit});
    while (s->Step()) out.push_back(ReadAccount(*s));
    return out;
}

// A failed query reports "not empty", so an unreadable database is never treated as empty.
bool Store::IsEmpty() {
    Statement* s = db_.Prepare("SELECT COUNT(*) FROM users");
    if (!s || !s->Step()) return false;
    const bool empty = s->Int(0) == 0;
    s->Reset();
    return empty;
}

// Every insert runs in one transaction. If any demo nickname already exists, CreateAccount fails
// and the function returns false without committing. Passwords are hashed with the given iteration
// count. The room rows use group ids 1 to 3, which match the groups inserted just before them only
// when room_groups started empty.
bool Store::SeedDemo(int iterations) {
    struct Demo {
        const char* nick;
        const char* password;
        const char* country;
        const char* sex;
        int age;
        int type;
        int color;
    };
    static const Demo demos[] = {
        {"alice", "alice123", "1", "F", 27, 0, 0},
        {"bob", "bob123", "1", "M", 31, 0, 0},
        {"carol", "carol123", "44", "F", 24, 1, 0x0000C0},
        {"O'Brien", "obrien123", "353", "M", 45, 0, 0},
        {"moderator", "moderator123", "49", "M", 38, 2, 0x008000},
        {"admin", "admin123", "1", "M", 40, 3, 0xC00000},
    };
    Transaction tx(db_);
    for (const Demo& d : demos) {
        Account a;
        a.nickname = d.nick;
        a.passwordHash = HashPassword(d.password, iterations);
        a.country = d.country;
        a.sex = d.sex;
        a.age = d.age;
        a.type = d.type;
        a.color = d.color;
        if (!CreateAccount(a)) return false;
    }
    // The new ids are read back by name so the contact rows can refer to them. The result is that
    // alice lists bob and carol, and bob lists alice.
    const auto alice = FindByName("alice"), bob = FindByName("bob"), carol = FindByName("carol");
    if (!alice || !bob || !carol) return false;
    AddContact(alice->id, bob->id);
    AddContact(alice->id, carol->id);
    AddContact(bob->id, alice->id);
    const bool ok = db_.Exec(R"sql(
INSERT INTO info_lines(line) VALUES
  ('Welcome to TarnixChat!'),
  ('Rooms are grouped by topic: open Chat / Groups to join one.'),
  ('Be kind. Moderators are here to help.');
INSERT INTO room_groups(name) VALUES ('General'), ('Music'), ('Sports');
INSERT INTO rooms(group_id, name, topic, voice_type) VALUES
  (1, 'Lobby', 'Say hello', '1'),
  (1, 'Help Desk', 'Questions about TarnixChat', '2'),
  (2, 'Jazz Club', 'Swing and bebop', '3'),
  (3, 'Football', 'Match talk', '1');
INSERT INTO banners(picture, link) VALUES
  ('images/banner1.gif', 'http://localhost/'),
  ('images/banner2.gif', 'http://localhost/help.html');
)sql");
    return ok && tx.Commit();
}

}  // namespace tarnix::server
