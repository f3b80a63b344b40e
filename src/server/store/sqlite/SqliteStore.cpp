// SPDX-License-Identifier: MIT
#include "server/store/sqlite/SqliteStore.h"

#include <chrono>

#include "history/HistoryText.h"
#include "server/PasswordHash.h"

namespace tarnix::server {

namespace {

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
    // Rooms get their password and admin code as salted hashes. Temporary rooms are kept in
    // memory from now on; rows an older version left behind go.
    R"sql(
ALTER TABLE rooms ADD COLUMN password_hash TEXT NOT NULL DEFAULT '';
ALTER TABLE rooms ADD COLUMN admin_code_hash TEXT NOT NULL DEFAULT '';
DELETE FROM rooms WHERE permanent = 0;
)sql",
    // Banners rotate at their own pace and are counted; the demo pictures are the ones the
    // web host serves.
    R"sql(
ALTER TABLE banners ADD COLUMN seconds INTEGER NOT NULL DEFAULT 30;
ALTER TABLE banners ADD COLUMN active INTEGER NOT NULL DEFAULT 1;
ALTER TABLE banners ADD COLUMN impressions INTEGER NOT NULL DEFAULT 0;
ALTER TABLE banners ADD COLUMN clicks INTEGER NOT NULL DEFAULT 0;
UPDATE banners SET picture = 'banners/' || substr(picture, 8)
  WHERE picture GLOB 'images/banner[0-9]*.gif';
)sql",
    // Administration: a user type may end on a date; each logon's addresses are kept; the
    // black list becomes one row per nickname with an IP address, an adapter address and an
    // end date. An old address or adapter row gets a nickname no account can have.
    R"sql(
ALTER TABLE users ADD COLUMN type_expires TEXT NOT NULL DEFAULT '';
ALTER TABLE users ADD COLUMN last_ip TEXT NOT NULL DEFAULT '';
ALTER TABLE users ADD COLUMN last_mac TEXT NOT NULL DEFAULT '';
CREATE TABLE bans(
  nickname TEXT NOT NULL PRIMARY KEY COLLATE NOCASE,
  ip TEXT NOT NULL DEFAULT '',
  mac TEXT NOT NULL DEFAULT '' COLLATE NOCASE,
  expires TEXT NOT NULL DEFAULT ''
);
CREATE INDEX bans_by_ip ON bans(ip);
CREATE INDEX bans_by_mac ON bans(mac);
INSERT OR IGNORE INTO bans(nickname, ip, mac)
  SELECT CASE kind WHEN 'nick' THEN value ELSE '<' || kind || '>' || value END,
         CASE kind WHEN 'ip' THEN value ELSE '' END,
         CASE kind WHEN 'mac' THEN value ELSE '' END
  FROM blacklist ORDER BY rowid;
DROP TABLE blacklist;
ALTER TABLE rooms ADD COLUMN codec INTEGER NOT NULL DEFAULT -1;
)sql",
    // History search: the words of every line without its markup, by the line's id. Text
    // is 8-bit in any code page, so the ascii tokenizer (bytes of 128 and more are letters).
    R"sql(
CREATE VIRTUAL TABLE history_text USING fts5(text, tokenize = 'ascii');
INSERT INTO history_text(rowid, text) SELECT id, html_text(html) FROM history;
)sql",
    // The search index keeps only the words: each line's text is derived from its row in
    // history, and hits are listed newest first, never ranked, so neither a copy of the
    // text nor the column sizes are kept. A line's words go with a 'delete' of that text.
    R"sql(
DROP TABLE history_text;
CREATE VIRTUAL TABLE history_text USING fts5(text, tokenize = 'ascii', content = '',
                                             columnsize = 0);
INSERT INTO history_text(rowid, text) SELECT id, html_text(html) FROM history;
)sql",
    // Whom each user has lines with, so that listing a user's partners needs no index over
    // the history by recipient: every line written dirtied a page of both indexes, and the
    // second one doubled what a batch of lines writes. A row may say the owner hid every
    // line of that conversation up to an id; lines before that need not be looked at.
    R"sql(
CREATE TABLE IF NOT EXISTS history_partners(
  owner_id INTEGER NOT NULL,
  partner_id INTEGER NOT NULL,
  hidden_through INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY(owner_id, partner_id)
) WITHOUT ROWID;
INSERT OR IGNORE INTO history_partners(owner_id, partner_id)
  SELECT DISTINCT sender_id, recipient_id FROM history WHERE hidden_by_sender = 0;
INSERT OR IGNORE INTO history_partners(owner_id, partner_id)
  SELECT DISTINCT recipient_id, sender_id FROM history WHERE hidden_by_recipient = 0;
DROP INDEX IF EXISTS history_by_recipient;
)sql",
};

}  // namespace

SqliteStore::SqliteStore(const std::string& path) : db_(path) {}

bool SqliteStore::Open() {
    if (!db_.Ok()) {
        error_ = db_.Error();
        return false;
    }
    try {
        if (!db_.AddTextFunction("html_text",
                                 [](std::string_view html) { return HtmlToText(html); })) {
            error_ = "cannot register html_text";
            return false;
        }
        if (!db_.Migrate(kMigrations)) {
            error_ = db_.Error();
            return false;
        }
        // Take the write lock once, so that a database another program holds locked stops
        // the start instead of the first message.
        Transaction probe(db_);
        if (!probe.Commit()) {
            error_ = db_.Error();
            return false;
        }
    } catch (const StoreUnavailable& e) {
        error_ = e.what();
        return false;
    }
    return true;
}

bool SqliteStore::IsEmpty() {
    Statement* s = db_.Prepare("SELECT COUNT(*) FROM users");
    if (!s || !s->Step()) return false;
    const bool empty = s->Int(0) == 0;
    s->Reset();
    return empty;
}

bool SqliteStore::SeedDemo(int iterations) {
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
  ('banners/banner1.gif', 'http://localhost/'),
  ('banners/banner2.gif', 'http://localhost/help.html'),
  ('banners/banner3.gif', 'http://localhost/'),
  ('banners/banner4.gif', 'http://localhost/help.html');
)sql");
    return ok && tx.Commit();
}

std::int64_t SqliteStore::Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace tarnix::server
