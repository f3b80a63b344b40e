// SPDX-License-Identifier: MIT
// Calendar dates as tarnixd keeps them: eight digits YYYYMMDD, which compare as text in
// date order; empty means no end. The administration window sends that layout and reads
// DDMMYYYY, which WireDate gives it.
#pragma once

#include <string>
#include <string_view>

namespace tarnix::server {

// Eight digits naming a real day (leap years counted), years 1900 to 9999.
bool IsDate(std::string_view yyyymmdd);
// The server's local date today, YYYYMMDD.
std::string Today();
// An end date is past once its day is over; an empty one never is.
inline bool Expired(std::string_view expires, std::string_view today) {
    return !expires.empty() && expires < today;
}
// YYYYMMDD as DDMMYYYY; anything else (empty included) as empty.
std::string WireDate(std::string_view yyyymmdd);

}  // namespace tarnix::server
