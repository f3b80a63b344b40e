// SPDX-License-Identifier: MIT
// The search expression the find/add window sends with Find. Pure.
#pragma once

#include <string>

namespace tarnix {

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
// country, e.g. "Name = 'Bob' and Sex = 'M' and Age>='20'". An apostrophe inside a value is
// doubled so a value can never end its quoted literal early.
std::string BuildFindFilter(const FindCriteria& criteria);

}  // namespace tarnix
