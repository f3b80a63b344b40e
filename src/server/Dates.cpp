// SPDX-License-Identifier: MIT
#include "server/Dates.h"

#include <algorithm>
#include <ctime>

namespace tarnix::server {

// Checking every character for a digit first means number() never sees any other character. Four
// digits cap the year at 9999. A century year is a leap year only when divisible by 400, so 1900
// has no February 29 and 2000 does.
bool IsDate(std::string_view d) {
    if (d.size() != 8 ||
        !std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const auto number = [&](std::size_t at, std::size_t n) {
        int v = 0;
        for (std::size_t i = at; i < at + n; ++i) v = v * 10 + (d[i] - '0');
        return v;
    };
    const int year = number(0, 4), month = number(4, 2), day = number(6, 2);
    if (year < 1900 || month < 1 || month > 12 || day < 1) return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

// localtime_r fills a caller-owned tm. The 16-byte buffer holds the eight digits and the
// terminating NUL.
std::string Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", &local);
    return text;
}

// Rebuilds the string from characters 6-7 (day), 4-5 (month) and 0-3 (year). IsDate rejects empty
// input, so empty maps to empty.
std::string WireDate(std::string_view d) {
    if (!IsDate(d)) return {};
    return std::string(d.substr(6, 2)) + std::string(d.substr(4, 2)) + std::string(d.substr(0, 4));
}

}  // namespace tarnix::server
