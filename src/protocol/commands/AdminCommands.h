// SPDX-License-Identifier: MIT
// The administration commands: what the "Admins Pack" window asks and what tarnixd answers.
// Included by Commands.h, whose conventions hold here. tarnixd serves every request below
// to administrators only. A request without fields goes out with one empty field.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "protocol/commands/Codec.h"

namespace tarnix::cmd {

// ---- Client to server ----------------------------------------------------------------

struct GetOnLineCount {
    static constexpr std::string_view Name = "GetOnLineCount";
    static constexpr int MinFields = 0;
    std::string nickname{};  // own
    static constexpr auto Fields() { return std::array{&GetOnLineCount::nickname}; }
};

struct GetAInfo {
    static constexpr std::string_view Name = "GetAInfo";
    static constexpr int MinFields = 1;
    std::string nickname{};
    static constexpr auto Fields() { return std::array{&GetAInfo::nickname}; }
};

// Deletes an account with its contacts, offline messages and photo.
struct DelUser {
    static constexpr std::string_view Name = "DelUser";
    static constexpr int MinFields = 1;
    std::string nickname{};
    static constexpr auto Fields() { return std::array{&DelUser::nickname}; }
};

// Ends a user's session; tarnixd hands the text on to the user in CloseUserToClient.
struct CloseUser {
    static constexpr std::string_view Name = "CloseUser";
    static constexpr int MinFields = 1;
    std::string nickname{};
    std::string text{};
    static constexpr auto Fields() { return std::array{&CloseUser::nickname, &CloseUser::text}; }
};

struct SetUserType {
    static constexpr std::string_view Name = "SetUserType";
    static constexpr int MinFields = 2;
    std::string nickname{};
    std::string type{};    // "0" to "3"
    std::string expiry{};  // YYYYMMDD, or empty: no end
    static constexpr auto Fields() {
        return std::array{&SetUserType::nickname, &SetUserType::type, &SetUserType::expiry};
    }
};

// Painting and echo permissions.
struct SetRest {
    static constexpr std::string_view Name = "SetRest";
    static constexpr int MinFields = 3;
    std::string nickname{};
    std::string painter{};  // "1" or "0"
    std::string echo{};     // "1" or "0"
    static constexpr auto Fields() {
        return std::array{&SetRest::nickname, &SetRest::painter, &SetRest::echo};
    }
};

// Sends a user to a room (tarnixd answers the user with MoveRoom).
struct MoveUser {
    static constexpr std::string_view Name = "MoveUser";
    static constexpr int MinFields = 3;
    std::string group{}, room{}, nickname{};
    static constexpr auto Fields() {
        return std::array{&MoveUser::group, &MoveUser::room, &MoveUser::nickname};
    }
};

// Deletes a group with all its rooms.
struct DelGroup {
    static constexpr std::string_view Name = "DelGroup";
    static constexpr int MinFields = 1;
    std::string group{};
    static constexpr auto Fields() { return std::array{&DelGroup::group}; }
};

struct SetCodec {
    static constexpr std::string_view Name = "SetCodec";
    static constexpr int MinFields = 3;
    std::string codec{};  // "0" to "32", empty when none was chosen
    std::string group{}, room{};
    static constexpr auto Fields() {
        return std::array{&SetCodec::codec, &SetCodec::group, &SetCodec::room};
    }
};

struct GetBlack {
    static constexpr std::string_view Name = "GetBlack";
    static constexpr int MinFields = 0;
    std::string unused{};
    static constexpr auto Fields() { return std::array{&GetBlack::unused}; }
};

struct AddBlack {
    static constexpr std::string_view Name = "AddBlack";
    static constexpr int MinFields = 2;
    std::string nickname{};
    std::string date{};  // YYYYMMDD, or empty: no end
    std::string ip{}, mac{};
    static constexpr auto Fields() {
        return std::array{&AddBlack::nickname, &AddBlack::date, &AddBlack::ip, &AddBlack::mac};
    }
};

struct EditBlack {
    static constexpr std::string_view Name = "EditBlack";
    static constexpr int MinFields = 2;
    std::string nickname{};
    std::string date{};  // YYYYMMDD, or empty: no end
    static constexpr auto Fields() { return std::array{&EditBlack::nickname, &EditBlack::date}; }
};

struct DelBlack {
    static constexpr std::string_view Name = "DelBlack";
    static constexpr int MinFields = 1;
    std::string nickname{};
    static constexpr auto Fields() { return std::array{&DelBlack::nickname}; }
};

struct GetInfoList {
    static constexpr std::string_view Name = "GetInfoList";
    static constexpr int MinFields = 0;
    std::string unused{};
    static constexpr auto Fields() { return std::array{&GetInfoList::unused}; }
};

struct AddInfoList {
    static constexpr std::string_view Name = "AddInfoList";
    static constexpr int MinFields = 1;
    std::string text{};
    static constexpr auto Fields() { return std::array{&AddInfoList::text}; }
};

struct DelInfoList {
    static constexpr std::string_view Name = "DelInfoList";
    static constexpr int MinFields = 1;
    std::string text{};
    static constexpr auto Fields() { return std::array{&DelInfoList::text}; }
};

// Ours: sets a user's password (tarnixd keeps only its salted hash and never logs it).
struct SetPass {
    static constexpr std::string_view Name = "SetPass";
    static constexpr int MinFields = 2;
    std::string nickname{};
    std::string password{};  // 5 characters or more
    static constexpr auto Fields() { return std::array{&SetPass::nickname, &SetPass::password}; }
};

// ---- Server to client ----------------------------------------------------------------

// One user's record. Field 11 once carried the password; tarnixd always sends it empty.
struct RGetAInfo {
    static constexpr std::string_view Name = "RGetAInfo";
    static constexpr int MinFields = 1;
    std::string nickname{};  // "NO": no such user
    std::string country{}, sex{}, age{};
    std::string type{};          // effective type "0" to "3"
    std::string expiry{};        // DDMMYYYY, or empty: no end
    std::string rights{};        // restriction string
    std::string status{};        // "OnLine" or "OffLine"
    std::string ip{};            // current or last logon address
    std::string color{};         // decimal Windows colour value
    std::string unusedSecret{};  // always empty
    std::string room{}, group{};
    std::string mac{};  // last adapter address
    std::string email{};
    std::string painter{}, echo{};  // "1" enabled
    static constexpr auto Fields() {
        return std::array{&RGetAInfo::nickname, &RGetAInfo::country,      &RGetAInfo::sex,
                          &RGetAInfo::age,      &RGetAInfo::type,         &RGetAInfo::expiry,
                          &RGetAInfo::rights,   &RGetAInfo::status,       &RGetAInfo::ip,
                          &RGetAInfo::color,    &RGetAInfo::unusedSecret, &RGetAInfo::room,
                          &RGetAInfo::group,    &RGetAInfo::mac,          &RGetAInfo::email,
                          &RGetAInfo::painter,  &RGetAInfo::echo};
    }
};

struct RGetOnLineCount {
    static constexpr std::string_view Name = "RGetOnLineCount";
    static constexpr int MinFields = 1;
    std::string count{};
    static constexpr auto Fields() { return std::array{&RGetOnLineCount::count}; }
};

// One black-list row. Note the order: RGetBlack carries the address before the date,
// RAddBlack the date before the address.
struct RGetBlack {
    static constexpr std::string_view Name = "RGetBlack";
    static constexpr int MinFields = 1;
    std::string nickname{}, ip{};
    std::string date{};  // DDMMYYYY, or empty: no end
    std::string mac{};
    static constexpr auto Fields() {
        return std::array{&RGetBlack::nickname, &RGetBlack::ip, &RGetBlack::date, &RGetBlack::mac};
    }
};

struct RAddBlack {
    static constexpr std::string_view Name = "RAddBlack";
    static constexpr int MinFields = 1;
    std::string nickname{};
    std::string date{};  // DDMMYYYY, or empty: no end
    std::string ip{}, mac{};
    static constexpr auto Fields() {
        return std::array{&RAddBlack::nickname, &RAddBlack::date, &RAddBlack::ip, &RAddBlack::mac};
    }
};

struct REditBlack {
    static constexpr std::string_view Name = "REditBlack";
    static constexpr int MinFields = 1;
    std::string nickname{};
    std::string date{};  // DDMMYYYY, or empty: no end
    static constexpr auto Fields() { return std::array{&REditBlack::nickname, &REditBlack::date}; }
};

struct RDelBlack {
    static constexpr std::string_view Name = "RDelBlack";
    static constexpr int MinFields = 1;
    std::string nickname{};
    static constexpr auto Fields() { return std::array{&RDelBlack::nickname}; }
};

struct RGetInfoList {
    static constexpr std::string_view Name = "RGetInfoList";
    static constexpr int MinFields = 1;
    std::string text{};
    static constexpr auto Fields() { return std::array{&RGetInfoList::text}; }
};

struct RAddInfoList {
    static constexpr std::string_view Name = "RAddInfoList";
    static constexpr int MinFields = 1;
    std::string text{};
    static constexpr auto Fields() { return std::array{&RAddInfoList::text}; }
};

struct RDelInfoList {
    static constexpr std::string_view Name = "RDelInfoList";
    static constexpr int MinFields = 1;
    std::string text{};
    static constexpr auto Fields() { return std::array{&RDelInfoList::text}; }
};

}  // namespace tarnix::cmd
