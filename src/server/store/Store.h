// SPDX-License-Identifier: MIT
// What tarnixd keeps beyond a session, by family: accounts, contact lists, messages
// waiting for an offline user, the history of private messages, the black list, the info
// lines and the permanent rooms. The handlers see only this interface; store/sqlite/
// implements it in one SQLite file. Every call runs on the database thread (ChatServer::Db),
// never on the event thread, so a slow or locked database holds up only the requests that
// need it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "protocol/FindGrammar.h"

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
    // YYYYMMDD after which the type counts as 0 (server/Dates.h); empty: no end. type is
    // already 0 when an account is read after that day.
    std::string typeExpires;
    // Where the last logon came from: IP address and adapter address.
    std::string lastIp, lastMac;
};

// One black-list row: a nickname, and an IP and adapter address barred with it (empty:
// none), until the end of expires (YYYYMMDD; empty: no end).
struct Ban {
    std::string nickname{}, ip{}, mac{}, expires{};
};

struct OfflineMessage {
    std::int64_t id = 0;
    std::int64_t senderId = 0;
    std::string senderName;
    std::string html;
    std::string windowName;
};

// A message to keep for its recipient until a session of the recipient confirms it.
struct OfflineEntry {
    std::int64_t recipientId = 0;
    std::int64_t senderId = 0;
    std::string senderName;
    std::string html;
    std::string windowName;
};

// One relayed message for the history.
struct HistoryEntry {
    std::int64_t senderId = 0;
    std::string senderName;
    std::int64_t recipientId = 0;
    std::string recipientName;
    std::string html;
    std::int64_t sentAt = 0;  // seconds since the epoch
};

// The database could not do the work just now (locked by another program, read-only,
// full, an I/O error): nothing of that call was changed, and a later call may succeed.
// Any Store call may throw it; a nickname taken or a row missing is an answer, not this.
class StoreUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A permanent room as it is kept. Temporary rooms live in the server's memory only.
struct StoredRoom {
    std::int64_t id = 0;
    std::string group{};
    std::string name{};
    std::int64_t ownerId = 0;  // 0: no owner
    std::string voiceType = "1";
    // Salted hashes as PasswordHash makes them; empty: no password / no admin code.
    std::string passwordHash{};
    std::string adminCodeHash{};
    int codec = -1;  // the voice codec number an administrator set, -1: none
};

// A banner as kept: picture is an address relative to the web folder, or absolute.
struct StoredBanner {
    std::int64_t id = 0;
    std::string picture{};
    std::string link{};
    int seconds = 0;  // until the client asks for the next one
};

// Impressions and clicks to add to a banner's totals.
struct BannerCount {
    std::int64_t id = 0;
    std::int64_t impressions = 0, clicks = 0;
};

struct HistoryLine {
    std::string senderName;
    bool outgoing = false;
    std::string html;
    std::int64_t sentAt = 0;  // seconds since the epoch
};

// A line that a history search found, with the partner of its conversation.
struct HistoryHit {
    std::int64_t partner = 0;
    std::string partnerName;
    HistoryLine line;
};

class Store {
public:
    virtual ~Store() = default;

    // ---- Accounts: nicknames are unique without regard to ASCII case ----
    virtual std::optional<Account> FindByName(std::string_view nickname) = 0;
    virtual std::optional<Account> FindById(std::int64_t id) = 0;
    // The new account's ID, or empty when the nickname is taken (or on a store error).
    virtual std::optional<std::int64_t> CreateAccount(const Account& account) = 0;
    // False when the new nickname belongs to someone else.
    virtual bool UpdateDetails(std::int64_t id, std::string_view nickname, std::string_view country,
                               std::string_view sex, int age) = 0;
    virtual bool UpdatePassword(std::int64_t id, std::string_view hash) = 0;
    // The four-flag restriction string moderators set.
    virtual bool SetRestrictions(std::int64_t id, std::string_view restrictions) = 0;
    // An administrator's changes. type is 0 to 3, expires YYYYMMDD or empty.
    virtual bool SetUserType(std::int64_t id, int type, std::string_view expires) = 0;
    virtual bool SetPermissions(std::int64_t id, bool paint, bool echo) = 0;
    virtual bool SetColor(std::int64_t id, int color) = 0;
    // Removes the account with its contacts (both ways), the messages waiting for it and
    // its photo; the history its partners keep stays theirs.
    virtual bool DeleteAccount(std::int64_t id) = 0;
    // Noted at each logon.
    virtual bool SetLastLogon(std::int64_t id, std::string_view ip, std::string_view mac) = 0;
    // The JPEG bytes, empty when there is none.
    virtual std::string Photo(std::int64_t id) = 0;
    // An empty photo clears it.
    virtual bool SetPhoto(std::int64_t id, std::string_view jpeg) = 0;
    // Accounts matching every criterion of the query, by nickname, at most limit. An age
    // bound never matches an unknown age (0).
    virtual std::vector<Account> Find(const FindQuery& query, int limit) = 0;

    // ---- Contact lists ----
    virtual bool AddContact(std::int64_t owner, std::int64_t contact) = 0;
    virtual bool RemoveContact(std::int64_t owner, std::int64_t contact) = 0;
    // (id, nickname) of every contact of owner, in the order they were added.
    virtual std::vector<std::pair<std::int64_t, std::string>> Contacts(std::int64_t owner) = 0;

    // ---- Messages waiting for their recipient's confirmation ----
    // Keeps a message unless the recipient already has maxCount messages or maxBytes of
    // message text waiting. The message's ID, 0 when the recipient's box is full.
    virtual std::int64_t StoreOffline(const OfflineEntry& message, int maxCount,
                                      std::int64_t maxBytes) = 0;
    // The ID of the recipient's newest kept message, 0 when there is none.
    virtual std::int64_t LastOfflineId(std::int64_t recipient) = 0;
    // The recipient's messages with an ID above afterId and up to upToId, oldest first: at
    // most maxCount, and no more than maxBytes of text (but at least one when there is one).
    virtual std::vector<OfflineMessage> OfflineFor(std::int64_t recipient, std::int64_t afterId,
                                                   std::int64_t upToId, int maxCount,
                                                   std::size_t maxBytes) = 0;

    // ---- Relayed messages, in one transaction: history rows to add, messages to keep
    // for their recipient (their IDs come back in the same order), kept messages that
    // were confirmed and go ----
    virtual std::vector<std::int64_t> WriteBatch(const std::vector<HistoryEntry>& history,
                                                 const std::vector<OfflineEntry>& keep,
                                                 const std::vector<std::int64_t>& confirmed) = 0;

    // ---- History: one row per message, which both participants see until each hides
    // its own copy ----
    // (partner id, partner nickname), most recent conversation first.
    virtual std::vector<std::pair<std::int64_t, std::string>> HistoryPartners(
        std::int64_t owner) = 0;
    // The last `limit` lines with partner, oldest first.
    virtual std::vector<HistoryLine> History(std::int64_t owner, std::int64_t partner,
                                             int limit) = 0;
    // Hides owner's copy of the conversation; the partner keeps theirs.
    virtual void DeleteHistory(std::int64_t owner, std::int64_t partner) = 0;
    // The newest `limit` lines owner still sees whose words match the full-text query
    // (HistoryMatchQuery), newest first.
    virtual std::vector<HistoryHit> SearchHistory(std::int64_t owner, const std::string& query,
                                                  int limit) = 0;

    // ---- Black list: one row per nickname (without regard to ASCII case) ----
    // Whether a ban that has not expired by today (YYYYMMDD) names the nickname, the IP
    // address or the adapter address (also without regard to case). An empty address
    // matches no ban, and a ban's empty address matches nobody.
    virtual bool IsBanned(std::string_view nickname, std::string_view ip, std::string_view mac,
                          std::string_view today) = 0;
    // Every row, by nickname.
    virtual std::vector<Ban> Bans() = 0;
    // False when the nickname is listed already.
    virtual bool AddBan(const Ban& ban) = 0;
    // False when the nickname is not listed.
    virtual bool SetBanExpiry(std::string_view nickname, std::string_view expires) = 0;
    virtual bool DeleteBan(std::string_view nickname) = 0;

    // ---- Info lines for the ticker, in order ----
    virtual std::vector<std::string> InfoLines() = 0;
    // False when the same line exists already.
    virtual bool AddInfoLine(std::string_view line) = 0;
    // False when there is no such line.
    virtual bool DeleteInfoLine(std::string_view line) = 0;

    // ---- Room groups and permanent rooms (read once at start) ----
    // Group names, in order.
    virtual std::vector<std::string> RoomGroups() = 0;
    // Every permanent room, oldest first.
    virtual std::vector<StoredRoom> PermanentRooms() = 0;
    // The new room's ID, or empty when its group is unknown or its name taken (without
    // regard to ASCII case).
    virtual std::optional<std::int64_t> CreatePermanentRoom(const StoredRoom& room) = 0;
    virtual bool SetRoomVoiceType(std::int64_t roomId, std::string_view voiceType) = 0;
    virtual bool DeleteRoom(std::int64_t roomId) = 0;
    // The voice codec number an administrator chose for the room.
    virtual bool SetRoomCodec(std::int64_t roomId, int codec) = 0;
    // Removes the group with all its rooms; false when there is no such group.
    virtual bool DeleteGroup(std::string_view group) = 0;

    // ---- Banners ----
    // The active banners, by ID.
    virtual std::vector<StoredBanner> ActiveBanners() = 0;
    // Adds to the totals, in one transaction.
    virtual void AddBannerCounts(const std::vector<BannerCount>& counts) = 0;
};

}  // namespace tarnix::server
