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

    // Creates or upgrades the schema. False with Error() on failure (also when the file
    // is read-only or locked by another program).
    bool Open();
    // How long a call waits for another program's lock before StoreUnavailable.
    void SetBusyTimeout(int ms) { db_.SetBusyTimeout(ms); }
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
    bool SetUserType(std::int64_t id, int type, std::string_view expires) override;
    bool SetPermissions(std::int64_t id, bool paint, bool echo) override;
    bool SetColor(std::int64_t id, int color) override;
    bool DeleteAccount(std::int64_t id) override;
    bool SetLastLogon(std::int64_t id, std::string_view ip, std::string_view mac) override;
    std::string Photo(std::int64_t id) override;
    bool SetPhoto(std::int64_t id, std::string_view jpeg) override;
    std::vector<Account> Find(const FindQuery& query, int limit) override;

    // Contacts.cpp
    bool AddContact(std::int64_t owner, std::int64_t contact) override;
    bool RemoveContact(std::int64_t owner, std::int64_t contact) override;
    std::vector<std::pair<std::int64_t, std::string>> Contacts(std::int64_t owner) override;

    // OfflineMessages.cpp
    std::int64_t StoreOffline(const OfflineEntry& message, int maxCount,
                              std::int64_t maxBytes) override;
    std::int64_t LastOfflineId(std::int64_t recipient) override;
    std::vector<OfflineMessage> OfflineFor(std::int64_t recipient, std::int64_t afterId,
                                           std::int64_t upToId, int maxCount,
                                           std::size_t maxBytes) override;

    // History.cpp. The server collects relayed messages and hands them over in batches,
    // one transaction each, which keeps the relay rate far above one commit per message.
    std::vector<std::int64_t> WriteBatch(const std::vector<HistoryEntry>& history,
                                         const std::vector<OfflineEntry>& keep,
                                         const std::vector<std::int64_t>& confirmed) override;
    std::vector<std::pair<std::int64_t, std::string>> HistoryPartners(std::int64_t owner) override;
    std::vector<HistoryLine> History(std::int64_t owner, std::int64_t partner, int limit) override;
    void DeleteHistory(std::int64_t owner, std::int64_t partner) override;
    std::vector<HistoryHit> SearchHistory(std::int64_t owner, const std::string& query,
                                          int limit) override;

    // Blacklist.cpp
    bool IsBanned(std::string_view nickname, std::string_view ip, std::string_view mac,
                  std::string_view today) override;
    std::vector<Ban> Bans() override;
    bool AddBan(const Ban& ban) override;
    bool SetBanExpiry(std::string_view nickname, std::string_view expires) override;
    bool DeleteBan(std::string_view nickname) override;

    // InfoLines.cpp
    std::vector<std::string> InfoLines() override;
    bool AddInfoLine(std::string_view line) override;
    bool DeleteInfoLine(std::string_view line) override;

    // Rooms.cpp
    std::vector<std::string> RoomGroups() override;
    std::vector<StoredRoom> PermanentRooms() override;
    std::optional<std::int64_t> CreatePermanentRoom(const StoredRoom& room) override;
    bool SetRoomVoiceType(std::int64_t roomId, std::string_view voiceType) override;
    bool DeleteRoom(std::int64_t roomId) override;
    bool SetRoomCodec(std::int64_t roomId, int codec) override;
    bool DeleteGroup(std::string_view group) override;

    // Banners.cpp
    std::vector<StoredBanner> ActiveBanners() override;
    void AddBannerCounts(const std::vector<BannerCount>& counts) override;

private:
    // Seconds since the epoch, as every row stores time.
    static std::int64_t Now();
    std::int64_t InsertOffline(const OfflineEntry& message);

    Database db_;
    std::string error_;
};

}  // namespace tarnix::server
