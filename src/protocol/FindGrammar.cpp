// SPDX-License-Identifier: MIT
#include "protocol/FindGrammar.h"

#include <array>
#include <vector>

#include "protocol/pub.h"

namespace tarnix {

namespace {

enum class Field { Name, Sex, AgeMin, AgeMax, Country };

// Every clause head in both spellings: the window writes the spaced one for the first
// clause and the tight one after " and " (only the age heads differ); the server reads
// either anywhere.
struct Head {
    Field field;
    std::string_view spaced;
    std::string_view tight;
};

constexpr std::array<Head, 5> kHeads{{
    {Field::Name, "Name = '", "Name = '"},
    {Field::Sex, "Sex = '", "Sex = '"},
    {Field::AgeMin, "Age >= '", "Age>='"},
    {Field::AgeMax, "Age <= '", "Age<='"},
    {Field::Country, "Country = '", "Country = '"},
}};

constexpr std::string_view kAnd = " and ";
constexpr std::size_t kMaxLength = 4096;

const Head& HeadOf(Field field) { return kHeads[static_cast<std::size_t>(field)]; }

bool GenderSet(const std::string& gender) { return !gender.empty() && gender != " "; }

// The head that text starts with, and its length.
const Head* MatchHead(std::string_view text, std::size_t& length) {
    for (const Head& h : kHeads) {
        for (std::string_view spelling : {h.spaced, h.tight}) {
            if (text.substr(0, spelling.size()) == spelling) {
                length = spelling.size();
                return &h;
            }
        }
    }
    return nullptr;
}

bool Assign(FindQuery& q, Field field, std::string_view value) {
    auto setText = [&](std::optional<std::string>& slot) {
        if (slot) return false;
        slot = std::string(value);
        return true;
    };
    auto setAge = [&](std::optional<int>& slot) {
        if (slot) return false;
        // The window sends only digits here; anything else is not a search it builds.
        if (value.empty() || value.size() > 3) return false;
        for (char c : value)
            if (c < '0' || c > '9') return false;
        slot = SafeStrToInt(value);
        return true;
    };
    switch (field) {
        case Field::Name:
            return setText(q.name);
        case Field::Sex:
            return setText(q.sex);
        case Field::Country:
            return setText(q.country);
        case Field::AgeMin:
            return setAge(q.ageMin);
        case Field::AgeMax:
            return setAge(q.ageMax);
    }
    return false;
}

int UsedMask(const FindQuery& q) {
    return (q.name ? 1 : 0) | (q.sex ? 2 : 0) | (q.country ? 4 : 0) | (q.ageMin ? 8 : 0) |
           (q.ageMax ? 16 : 0);
}

// Parses clauses from pos on; tries each possible end of the current value, earliest
// first, so that a value holding an apostrophe is read whole. Whether the rest parses
// depends only on where it starts and which criteria are taken, so failures are
// remembered to keep a hostile text from costing more than linear work per state.
bool ParseFrom(std::string_view text, std::size_t pos, FindQuery& q, std::vector<bool>& failed) {
    const std::size_t state = pos * 32 + static_cast<std::size_t>(UsedMask(q));
    if (failed[state]) return false;
    std::size_t headLength = 0;
    const Head* head = MatchHead(text.substr(pos), headLength);
    if (!head) return failed[state] = true, false;
    const std::size_t valueStart = pos + headLength;
    for (std::size_t end = text.find('\'', valueStart); end != std::string_view::npos;
         end = text.find('\'', end + 1)) {
        const std::string_view rest = text.substr(end + 1);
        std::size_t ignored = 0;
        const bool last = rest.empty();
        const bool more = rest.substr(0, kAnd.size()) == kAnd &&
                          MatchHead(rest.substr(kAnd.size()), ignored) != nullptr;
        if (!last && !more) continue;
        FindQuery attempt = q;
        if (!Assign(attempt, head->field, text.substr(valueStart, end - valueStart))) continue;
        if (last || ParseFrom(text, end + 1 + kAnd.size(), attempt, failed)) {
            q = std::move(attempt);
            return true;
        }
    }
    failed[state] = true;
    return false;
}

}  // namespace

bool FindCriteriaEmpty(const FindCriteria& c) {
    return c.nickname.empty() && !GenderSet(c.gender) && c.minAge.empty() && c.maxAge.empty() &&
           !c.countryChosen;
}

std::string BuildFindFilter(const FindCriteria& c) {
    std::string out;
    const auto add = [&out](Field field, std::string_view value) {
        const Head& head = HeadOf(field);
        if (out.empty()) {
            out += head.spaced;
        } else {
            out += kAnd;
            out += head.tight;
        }
        // Values go in as typed: the server reads a value up to the apostrophe that
        // ends its clause and binds it as a parameter, so O'Brien needs no quoting.
        out += value;
        out += '\'';
    };
    if (!c.nickname.empty()) add(Field::Name, c.nickname);
    if (GenderSet(c.gender)) add(Field::Sex, c.gender.substr(0, 1));
    if (SafeStrToInt(c.minAge) > 0) add(Field::AgeMin, c.minAge);
    if (SafeStrToInt(c.maxAge) > 0) add(Field::AgeMax, c.maxAge);
    if (c.countryChosen) add(Field::Country, c.countryCode);
    return out;
}

std::optional<FindQuery> ParseFindQuery(std::string_view text) {
    if (text.empty() || text.size() > kMaxLength) return std::nullopt;
    FindQuery q;
    std::vector<bool> failed((text.size() + 1) * 32, false);
    if (!ParseFrom(text, 0, q, failed)) return std::nullopt;
    return q;
}

}  // namespace tarnix
