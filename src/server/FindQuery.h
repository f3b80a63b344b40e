// SPDX-License-Identifier: MIT
// The search expression that the find window builds, read with a fixed grammar:
//   clause (" and " clause)*
//   clause = Name = '<v>' | Sex = '<v>' | Age >= '<v>' | Age>='<v>'
//          | Age <= '<v>' | Age<='<v>' | Country = '<v>'
// Values are pasted unquoted by the client, so a value runs from its opening apostrophe
// to the apostrophe that ends the clause (followed by the end or by " and " and another
// clause head). Nothing of the text ever reaches SQL except as a bound value.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarnix::server {

struct FindQuery {
    std::optional<std::string> name;
    std::optional<std::string> sex;
    std::optional<std::string> country;
    std::optional<int> ageMin;
    std::optional<int> ageMax;
};

// Empty when the text does not follow the grammar (or repeats a criterion).
std::optional<FindQuery> ParseFindQuery(std::string_view text);

}  // namespace tarnix::server
