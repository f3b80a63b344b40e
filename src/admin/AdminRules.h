// SPDX-License-Identifier: MIT
// The rules of the "Admins Pack" window that need no window: the rights string its boxes
// make, the dates it sends (year, month, day) and reads (day, month, year), the items of its
// date and codec lists. Pure.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tarnix {

// The rights string of SetRDot: no text, no video, no voice, then "0"; "Not All" makes
// all four "1" whatever the other boxes say.
std::string RightsString(bool noText, bool noVideo, bool noVoice, bool notAll);
// The four boxes a rights string ticks; a missing character leaves its box unticked.
std::array<bool, 4> RightsBoxes(std::string_view rights);

// A date as the texts of the day, month and year lists; an empty text is the blank item.
struct DateItems {
    std::string day, month, year;
    bool operator==(const DateItems&) const = default;
};

// The first year of the type expiry list (after its blank item) and of the black list's.
inline constexpr int FirstTypeYear = 2003;
inline constexpr int FirstBanYear = 2004;
// The year lists run to ten years after the current one.
int LastListYear(int currentYear);
// "01" to "31", "01" to "12", and firstYear to lastYear, as the lists show them.
std::vector<std::string> DayItems();
std::vector<std::string> MonthItems();
std::vector<std::string> YearItems(int firstYear, int lastYear);

// A date from the server, DDMMYYYY: read only when at least 8 characters long (else all
// blank); a day, month or year that is no number or outside its list is blank.
DateItems ReadServerDate(std::string_view text, int firstYear, int lastYear);
// The date SetUserType sends: year, month and day digits, or empty when any list shows its
// blank item.
std::string TypeDate(const DateItems& items);
// The date the black list sends: the year, month and day texts joined as they stand (a list
// without a selection adds nothing).
std::string BanDate(const DateItems& items);

// The user type list, index = type code; -1 (no item) for a code outside "0" to "3".
int TypeIndex(std::string_view type);

// The voice codec list: N = 0 to 32, "Speex" + N, sampling rate, quality and bit rate.
inline constexpr int CodecCount = 33;
std::string CodecText(int n);
// The first word of an item ("Speex" + N), which the value box shows.
std::string CodecWord(std::string_view itemText);
// What SetCodec sends for the value box: the characters after "Speex"; empty when none was
// chosen.
std::string CodecNumber(std::string_view valueBox);

}  // namespace tarnix
