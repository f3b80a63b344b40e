// SPDX-License-Identifier: MIT
// The search expression of Find, both ends: the find/add window builds it from its boxes,
// tarnixd reads it back with a fixed grammar and binds what it finds as SQL parameters.
//   expression = clause (" and " clause)*
//   clause     = Name = '<v>' | Sex = '<v>' | Age >= '<v>' | Age>='<v>'
//              | Age <= '<v>' | Age<='<v>' | Country = '<v>'
// Values go in as typed, unquoted, so a value runs from its opening apostrophe to the
// apostrophe that ends the clause (followed by the end or by " and " and another clause
// head). Nothing of the text ever reaches SQL except as a bound value.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarnix {

// What the find/add window holds.
struct FindCriteria {
    std::string nickname;
    std::string gender;  // "", " ", "Male" or "Female" as shown
    std::string minAge;  // the age boxes' text
    std::string maxAge;
    bool countryChosen = false;
    std::string countryCode;
};

// True when no criterion is set (the window then asks for one and sends nothing).
bool FindCriteriaEmpty(const FindCriteria& criteria);

// One clause per set criterion, in the order nickname, gender, minimum age, maximum age,
// country, e.g. "Name = 'Bob' and Sex = 'M' and Age>='20'". An age of 0 sets nothing.
std::string BuildFindFilter(const FindCriteria& criteria);

// What tarnixd searches for: each criterion at most once.
struct FindQuery {
    std::optional<std::string> name;
    std::optional<std::string> sex;
    std::optional<std::string> country;
    std::optional<int> ageMin;
    std::optional<int> ageMax;
};

// Empty when the text does not follow the grammar (or repeats a criterion). The work is
// linear in the text per set of criteria taken, however hostile the text.
std::optional<FindQuery> ParseFindQuery(std::string_view text);

}  // namespace tarnix
