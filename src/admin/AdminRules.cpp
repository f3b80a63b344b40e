// SPDX-License-Identifier: MIT
#include "admin/AdminRules.h"

#include <cstdio>

namespace tarnix {
namespace {

// Two or more digits as a number; -1 when any character is not a digit.
int Number(std::string_view digits) {
    // An empty view also gives -1, so a blank field is never read as 0; "2031" builds as 2, 20,
    // 203, then 2031.
    if (digits.empty()) return -1;
    int value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Pads to two digits, so 7 becomes "07" as in the day and month lists; callers here pass only
// numbers below 100.
std::string TwoDigits(int n) {
    char text[4];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

// Numbers below 100 are padded, years print as they are; first greater than last gives an empty
// list.
std::vector<std::string> Range(int first, int last) {
    std::vector<std::string> items;
    for (int n = first; n <= last; ++n) items.push_back(n < 100 ? TwoDigits(n) : std::to_string(n));
    return items;
}

}  // namespace

// Example: noText and noVoice ticked gives "1010"; only notAll sets the fourth character.
std::string RightsString(bool noText, bool noVideo, bool noVoice, bool notAll) {
    if (notAll) return "1111";
    std::string rights;
    for (bool on : {noText, noVideo, noVoice, false}) rights += on ? '1' : '0';
    return rights;
}

// Characters past the fourth are ignored, and "10" ticks only the first box.
std::array<bool, 4> RightsBoxes(std::string_view rights) {
    std::array<bool, 4> boxes{};
    for (std::size_t i = 0; i < boxes.size() && i < rights.size(); ++i) boxes[i] = rights[i] == '1';
    return boxes;
}

int LastListYear(int currentYear) { return currentYear + 10; }

std::vector<std::string> DayItems() { return Range(1, 31); }
std::vector<std::string> MonthItems() { return Range(1, 12); }
std::vector<std::string> YearItems(int firstYear, int lastYear) {
    return Range(firstYear, lastYear);
}

// Each part is checked alone against its range, then padded as the lists show it: with years 2004
// to 2034, "15072031" gives "15", "07", "2031", and "1507199x" leaves only the year blank.
DateItems ReadServerDate(std::string_view text, int firstYear, int lastYear) {
    DateItems items;
    if (text.size() < 8) return items;
    const int day = Number(text.substr(0, 2));
    const int month = Number(text.substr(2, 2));
    const int year = Number(text.substr(4, 4));
    if (day >= 1 && day <= 31) items.day = TwoDigits(day);
    if (month >= 1 && month <= 12) items.month = TwoDigits(month);
    if (year >= firstYear && year <= lastYear) items.year = std::to_string(year);
    return items;
}

// Example: "05", "11", "2030" gives "20301105".
std::string TypeDate(const DateItems& items) {
    if (items.day.empty() || items.month.empty() || items.year.empty()) return {};
    return BanDate(items);
}

std::string BanDate(const DateItems& items) { return items.year + items.month + items.day; }

// "02" is index 2 through Number; "", "4" or "x" give -1.
int TypeIndex(std::string_view type) {
    const int n = Number(type);
    return n >= 0 && n <= 3 ? n : -1;
}

// Example: n = 4 gives "Speex4  16.0 kHz  mono  Q1  0.71 kb/sec".
std::string CodecText(int n) {
    // Bit rates in kb/sec, by N; the sampling rate follows N modulo 3, the quality N / 3.
    static constexpr const char* rates[CodecCount] = {
        "0.30", "0.48", "0.51", "0.49", "0.71", "0.94", "0.73", "0.96", "1.18", "1.00", "1.23",
        "1.45", "1.00", "1.60", "1.83", "1.38", "2.10", "2.33", "1.38", "2.57", "2.80", "1.88",
        "2.98", "3.20", "1.38", "3.48", "3.70", "2.28", "4.28", "4.50", "3.08", "5.28", "5.50"};
    static constexpr const char* khz[3] = {"8.0", "16.0", "32.0"};
    if (n < 0 || n >= CodecCount) return {};
    char text[64];
    const std::string name = "Speex" + std::to_string(n);
    const std::string quality = "Q" + std::to_string(n / 3);
    std::snprintf(text, sizeof text, "%-8s%4s kHz  mono  %-4s%s kb/sec", name.c_str(), khz[n % 3],
                  quality.c_str(), rates[n]);
    return text;
}

// Skips leading spaces and stops at the next space or the end: "  Speex12 32.0 kHz" gives
// "Speex12"; a blank item gives an empty text.
std::string CodecWord(std::string_view itemText) {
    const std::size_t start = itemText.find_first_not_of(' ');
    if (start == std::string_view::npos) return {};
    const std::size_t end = itemText.find(' ', start);
    return std::string(itemText.substr(start, end == std::string_view::npos ? end : end - start));
}

// Only the prefix is checked: "Speex12" gives "12", while "Speex" alone or any other text gives an
// empty text.
std::string CodecNumber(std::string_view valueBox) {
    constexpr std::string_view prefix = "Speex";
    if (valueBox.substr(0, prefix.size()) != prefix) return {};
    return std::string(valueBox.substr(prefix.size()));
}

}  // namespace tarnix
