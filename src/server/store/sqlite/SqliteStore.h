// SPDX-License-Identifier: MIT
// The store in one SQLite file (WAL mode), its schema upgraded step by step at Open. Every
// value reaches SQL as a bound parameter. The methods of each family live in their own
// file beside this one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "server/store/Store.h"
#include "server/store/sqlite/Database.h"

namespace tarnix::server {

class SqliteStore final : public Store {
public:
    // Opens (creating) the file; ":memory:" keeps everything in memory.
    explicit SqliteStore(const std::string& path);

    // Creates or upgrades the schema. False with Error() on failure.
    bool Open();
    const std::string& Error() const { return error_; }

    bool IsEmpty();
    // Demo accounts, groups, rooms, info lines and banners for a new database.
    bool SeedDemo(int pbkdf2Iterations);

    // Accounts.cpp
    std::optional<Account> FindByName(std::string_view nickname) override;
    std::optional<Account> FindById(std::int64_t id) override;
    std::optional<std::int64_t> CreateAccount(const Account& account) override;
    bool UpdateDetails(std::int64_t id, std::string_view nickname, std::string_view country,
                       std::string_view sex, int age) override;
    bool UpdatePassword(std::int64_t id, std::string_view hash) override;
    bool SetRestrictions(std::int64_t id, std::string_view restrictions) override;
    std::string Photo(std::int64_t id) override;
    bool SetPhoto(std::int64_t id, std::string_view jpeg) override;
    std::vector<Account> Find(const FindQuery& query, int limit) override;

    // Contacts.cpp
    bool AddContact(std::int64_t owner, std::int64_t contact) override;
    bool RemoveContact(std::int64_t owner, std::int64_t contact) override;
    std::vector<std::pair<std::int64_t, std::string>> Contacts(std::int64_t owner) override;
    std::vector<std::int64_t> ContactHolders(std::int64_t contact) override;

    // OfflineMessages.cpp
    std::int64_t StoreOffline(std::int64_t recipient, std::int64_t senderId,
                              std::string_view senderName, std::string_view html,
                              std::string_view windowName) override;
    std::vector<OfflineMessage> OfflineFor(std::int64_t recipient) override;
    void DeleteOffline(std::int64_t id) override;

    // History.cpp. Rows are collected and written in one transaction per flush, which
    // keeps the relay rate far above what one commit per message allows.
    void QueueHistory(std::int64_t senderId, std::string_view senderName, std::int64_t recipientId,
                      std::string_view recipientName, std::string_view html) override;
    void FlushHistory() override;
    std::vector<std::pair<std::int64_t, std::string>> HistoryPartners(std::int64_t owner) override;
    std::vector<HistoryLine> History(std::int64_t owner, std::int64_t partner, int limit) override;
    void DeleteHistory(std::int64_t owner, std::int64_t partner) override;

    // Blacklist.cpp
    bool IsBlacklisted(std::string_view kind, std::string_view value) override;
    bool AddBlacklist(std::string_view kind, std::string_view value) override;

    // InfoLines.cpp
    std::vector<std::string> InfoLines() override;

    // Rooms.cpp
    std::vector<std::string> RoomGroups() override;
    std::vector<StoredRoom> PermanentRooms() override;
    std::optional<std::int64_t> CreatePermanentRoom(const StoredRoom& room) override;
    bool SetRoomVoiceType(std::int64_t roomId, std::string_view voiceType) override;
    bool DeleteRoom(std::int64_t roomId) override;

    // Banners.cpp
    std::vector<StoredBanner> ActiveBanners() override;
    void AddBannerCounts(const std::vector<BannerCount>& counts) override;

private:
    struct PendingHistoryRow {
        std::int64_t senderId, recipientId;
        std::string senderName, recipientName, html;
        std::int64_t sentAt;
    };

    // Seconds since the epoch, as every row stores time.
    static std::int64_t Now();

    Database db_;
    std::string error_;
    std::vector<PendingHistoryRow> pendingHistory_;
};

}  // namespace tarnix::server
