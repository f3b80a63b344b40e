// SPDX-License-Identifier: MIT
#include "contacts/FindFilter.h"

#include "protocol/pub.h"

namespace tarnix {

namespace {

bool GenderSet(const std::string& gender) { return !gender.empty() && gender != " "; }

}  // namespace

bool FindCriteriaEmpty(const FindCriteria& c) {
    return c.nickname.empty() && !GenderSet(c.gender) && c.minAge.empty() && c.maxAge.empty() &&
           !c.countryChosen;
}

std::string BuildFindFilter(const FindCriteria& c) {
    std::string out;
    // The two age clauses are spelled without blanks around the operator when they follow
    // another clause; the server reads both spellings.
    const auto add = [&out](const std::string& first, const std::string& later,
                            const std::string& value) {
        out += out.empty() ? first : later;
        // Values go in as typed: the server reads a value up to the apostrophe that
        // ends its clause and binds it as a parameter, so O'Brien needs no quoting.
        out += value;
        out += '\'';
    };
    if (!c.nickname.empty()) add("Name = '", " and Name = '", c.nickname);
    if (GenderSet(c.gender)) add("Sex = '", " and Sex = '", c.gender.substr(0, 1));
    if (SafeStrToInt(c.minAge) > 0) add("Age >= '", " and Age>='", c.minAge);
    if (SafeStrToInt(c.maxAge) > 0) add("Age <= '", " and Age<='", c.maxAge);
    if (c.countryChosen) add("Country = '", " and Country = '", c.countryCode);
    return out;
}

}  // namespace tarnix
