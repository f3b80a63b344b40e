// SPDX-License-Identifier: MIT
// The history of private messages, written in batches together with the messages kept
// for their recipients; each side hides its own copy.
#include <string_view>

#include "history/HistoryText.h"
#include "server/store/sqlite/SqliteStore.h"

namespace tarnix::server {

std::vector<std::int64_t> SqliteStore::WriteBatch(const std::vector<HistoryEntry>& history,
                                                  const std::vector<OfflineEntry>& keep,
                                                  const std::vector<std::int64_t>& confirmed) {
    std::vector<std::int64_t> ids;
    Transaction tx(db_);
    Statement* s = db_.Prepare(
        "INSERT INTO history(sender_id, recipient_id, sender_name, recipient_name, html, "
        "sent_at) VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
    if (!s) return {};
    Statement* words = db_.Prepare("INSERT INTO history_text(rowid, text) VALUES(?1, ?2)");
    if (!words) return {};
    // A pair already known costs a look-up in a small table and writes nothing.
    Statement* pair = db_.Prepare(
        "INSERT OR IGNORE INTO history_partners(owner_id, partner_id) VALUES(?1, ?2), (?2, ?1)");
    if (!pair) return {};
    for (const HistoryEntry& r : history) {
        s->Reset();
        s->Bind(1, r.senderId).Bind(2, r.recipientId).Bind(3, r.senderName);
        s->Bind(4, r.recipientName).Bind(5, r.html).Bind(6, r.sentAt);
        if (!s->Run()) continue;
        words->Reset();
        words->Bind(1, db_.LastInsertId()).Bind(2, HtmlToText(r.html));
        words->Run();
        pair->Reset();
        pair->Bind(1, r.senderId).Bind(2, r.recipientId);
        pair->Run();
    }
    ids.reserve(keep.size());
    for (const OfflineEntry& m : keep) ids.push_back(InsertOffline(m));
    s = db_.Prepare("DELETE FROM offline_messages WHERE id = ?1");
    if (!s) return {};
    for (std::int64_t id : confirmed) {
        s->Reset();
        s->Bind(1, id);
        s->Run();
    }
    if (!tx.Commit()) return {};
    return ids;
}

std::vector<std::pair<std::int64_t, std::string>> SqliteStore::HistoryPartners(std::int64_t owner) {
    std::vector<std::pair<std::int64_t, std::string>> out;
    // The partner's current nickname when the account still exists, else the one the
    // latest line carried. Each side's latest line comes from the end of its range of
    // history_by_sender, past what the owner hid.
    Statement* s = db_.Prepare(
        "WITH p AS MATERIALIZED ("
        "  SELECT hp.partner_id AS partner, MAX("
        "    COALESCE((SELECT id FROM history WHERE sender_id = ?1"
        "      AND recipient_id = hp.partner_id AND id > hp.hidden_through"
        "      AND hidden_by_sender = 0 ORDER BY id DESC LIMIT 1), 0),"
        "    COALESCE((SELECT id FROM history WHERE sender_id = hp.partner_id"
        "      AND recipient_id = ?1 AND id > hp.hidden_through"
        "      AND hidden_by_recipient = 0 ORDER BY id DESC LIMIT 1), 0)) AS last"
        "  FROM history_partners hp WHERE hp.owner_id = ?1) "
        "SELECT p.partner, COALESCE(u.nickname, CASE WHEN h.sender_id = ?1 THEN"
        "         h.recipient_name ELSE h.sender_name END) FROM p "
        "JOIN history h ON h.id = p.last "
        "LEFT JOIN users u ON u.id = p.partner ORDER BY p.last DESC");
    if (!s) return out;
    s->Bind(1, owner);
    while (s->Step()) out.emplace_back(s->Int(0), s->Text(1));
    return out;
}

std::vector<HistoryLine> SqliteStore::History(std::int64_t owner, std::int64_t partner, int limit) {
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

void SqliteStore::DeleteHistory(std::int64_t owner, std::int64_t partner) {
    // Each side hides its own copy; a message both sides hid is gone. Every step reads the
    // owner as ?1 and the partner as ?2.
    static constexpr std::string_view kSteps[] = {
        // What the owner sees of this conversation starts after the newest line there is.
        "UPDATE history_partners SET hidden_through = (SELECT COALESCE(MAX(id), 0) FROM history) "
        "WHERE owner_id = ?1 AND partner_id = ?2",
        "UPDATE history SET hidden_by_sender = 1 WHERE sender_id = ?1 AND recipient_id = ?2",
        "UPDATE history SET hidden_by_recipient = 1 WHERE recipient_id = ?1 AND sender_id = ?2",
        // The words of a line go with the line (the index keeps no text: it is told the words).
        "INSERT INTO history_text(history_text, rowid, text) "
        "SELECT 'delete', id, html_text(html) FROM history WHERE "
        "hidden_by_sender = 1 AND hidden_by_recipient = 1 AND "
        "((sender_id = ?1 AND recipient_id = ?2) OR (sender_id = ?2 AND recipient_id = ?1))",
        "DELETE FROM history WHERE hidden_by_sender = 1 AND hidden_by_recipient = 1 AND "
        "((sender_id = ?1 AND recipient_id = ?2) OR (sender_id = ?2 AND recipient_id = ?1))",
    };
    Transaction tx(db_);
    for (std::string_view sql : kSteps) {
        Statement* s = db_.Prepare(sql);
        if (!s) return;
        s->Bind(1, owner).Bind(2, partner);
        s->Run();
    }
    tx.Commit();
}

std::vector<HistoryHit> SqliteStore::SearchHistory(std::int64_t owner, const std::string& query,
                                                   int limit) {
    std::vector<HistoryHit> out;
    if (query.empty()) return out;
    // The index finds the lines with the words; only those the owner has not hidden count.
    Statement* s = db_.Prepare(
        "SELECT h.partner, COALESCE(u.nickname, h.partner_name), h.sender_name, h.outgoing, "
        "       h.html, h.sent_at FROM ("
        "  SELECT h.id, h.sender_name, h.html, h.sent_at, h.sender_id = ?1 AS outgoing,"
        "    CASE WHEN h.sender_id = ?1 THEN h.recipient_id ELSE h.sender_id END AS partner,"
        "    CASE WHEN h.sender_id = ?1 THEN h.recipient_name ELSE h.sender_name END"
        "      AS partner_name"
        "  FROM history_text t JOIN history h ON h.id = t.rowid"
        "  WHERE history_text MATCH ?2"
        "    AND ((h.sender_id = ?1 AND h.hidden_by_sender = 0)"
        "      OR (h.recipient_id = ?1 AND h.hidden_by_recipient = 0))"
        "  ORDER BY h.id DESC LIMIT ?3) h "
        "LEFT JOIN users u ON u.id = h.partner ORDER BY h.id DESC");
    if (!s) return out;
    s->Bind(1, owner).Bind(2, query).Bind(3, std::int64_t{limit});
    while (s->Step())
        out.push_back({s->Int(0), s->Text(1), {s->Text(2), s->Int(3) != 0, s->Text(4), s->Int(5)}});
    return out;
}

}  // namespace tarnix::server
