// SPDX-License-Identifier: MIT
// What tarnixd keeps in SQLite: accounts, contact lists, messages waiting for an offline
// user, per-user history, info lines, the black list, and the room directory's seed data.
// Runs on the server's one event thread; every value reaches SQL as a bound parameter.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "protocol/FindGrammar.h"
#include "server/Database.h"

namespace tarnix::server {

struct Account {
    std::int64_t id = 0;
    std::string nickname;
    std::string passwordHash;
    std::string country;
    std::string sex;  // "M", "F" or empty
    int age = 0;
    std::string email;
    int type = 0;  // 0 normal, 1 paid, 2 moderator, 3 admin
    std::string restrictions = "0000";
    int color = 0;
    bool paintAllowed = true;
    bool echoAllowed = true;
};

struct OfflineMessage {
    std::int64_t id = 0;
    std::int64_t senderId = 0;
    std::string senderName;
    std::string html;
    std::string windowName;
};

struct HistoryLine {
    std::string senderName;
    bool outgoing = false;
    std::string html;
    std::int64_t sentAt = 0;  // seconds since the epoch
};

class Store {
public:
    explicit Store(Database& db) : db_(db) {}

    // Creates or upgrades the schema. False with Error() on failure.
    bool Open();
    const std::string& Error() const { return error_; }

    std::optional<Account> FindByName(std::string_view nickname);
    std::optional<Account> FindById(std::int64_t id);
    // The new account's ID, or empty when the nickname is taken (or on a store error).
    std::optional<std::int64_t> CreateAccount(const Account& account);
    // False when the new nickname belongs to someone else.
    bool UpdateDetails(std::int64_t id, std::string_view nickname, std::string_view country,
                       std::string_view sex, int age);
    bool UpdatePassword(std::int64_t id, std::string_view hash);
    std::string Photo(std::int64_t id);
    bool SetPhoto(std::int64_t id, std::string_view jpeg);

    bool AddContact(std::int64_t owner, std::int64_t contact);
    bool RemoveContact(std::int64_t owner, std::int64_t contact);
    // (id, nickname) of every contact of owner, in the order they were added.
    std::vector<std::pair<std::int64_t, std::string>> Contacts(std::int64_t owner);
    // IDs of every user who lists contact.
    std::vector<std::int64_t> ContactHolders(std::int64_t contact);

    // kind is "nick", "ip" or "mac"; nicknames compare without case.
    bool IsBlacklisted(std::string_view kind, std::string_view value);
    bool AddBlacklist(std::string_view kind, std::string_view value);

    std::vector<std::string> InfoLines();

    std::int64_t StoreOffline(std::int64_t recipient, std::int64_t senderId,
                              std::string_view senderName, std::string_view html,
                              std::string_view windowName);
    std::vector<OfflineMessage> OfflineFor(std::int64_t recipient);
    void DeleteOffline(std::int64_t id);

    // One history row per message, which both participants see until each hides its
    // own copy. Rows are collected and written in one transaction per flush, which keeps
    // the relay rate far above what one commit per message allows.
    void QueueHistory(std::int64_t senderId, std::string_view senderName,
                      std::int64_t recipientId, std::string_view recipientName,
                      std::string_view html);
    void FlushHistory();
    std::size_t PendingHistory() const { return pendingHistory_.size(); }
    // (partner id, partner nickname), most recent conversation first.
    std::vector<std::pair<std::int64_t, std::string>> HistoryPartners(std::int64_t owner);
    // The last `limit` lines with partner, oldest first.
    std::vector<HistoryLine> History(std::int64_t owner, std::int64_t partner, int limit);
    // Hides owner's copy of the conversation; the partner keeps theirs.
    void DeleteHistory(std::int64_t owner, std::int64_t partner);

    // Accounts matching every criterion of the query, by nickname, at most limit.
    std::vector<Account> Find(const FindQuery& query, int limit);

    bool IsEmpty();
    // Demo accounts, groups, rooms, info lines and banners for a new database.
    bool SeedDemo(int pbkdf2Iterations);

private:
    struct PendingHistoryRow {
        std::int64_t senderId, recipientId;
        std::string senderName, recipientName, html;
        std::int64_t sentAt;
    };

    static Account ReadAccount(Statement& s);

    Database& db_;
    std::string error_;
    std::vector<PendingHistoryRow> pendingHistory_;
};

}  // namespace tarnix::server
