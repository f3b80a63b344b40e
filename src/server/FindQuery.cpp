// SPDX-License-Identifier: MIT
#include "server/FindQuery.h"

#include <array>
#include <vector>

#include "protocol/pub.h"

namespace tarnix::server {

namespace {

enum class Field { Name, Sex, AgeMin, AgeMax, Country };

struct Head {
    std::string_view text;
    Field field;
};

// Both spellings of the age clauses: the client writes the spaced one first and the
// tight one after " and ".
constexpr std::array<Head, 7> kHeads{{
    {"Name = '", Field::Name},
    {"Sex = '", Field::Sex},
    {"Age >= '", Field::AgeMin},
    {"Age>='", Field::AgeMin},
    {"Age <= '", Field::AgeMax},
    {"Age<='", Field::AgeMax},
    {"Country = '", Field::Country},
}};

constexpr std::string_view kAnd = " and ";
constexpr std::size_t kMaxLength = 4096;

const Head* MatchHead(std::string_view text) {
    for (const Head& h : kHeads)
        if (text.substr(0, h.text.size()) == h.text) return &h;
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
        // The client sends only digits here; anything else is not a search it builds.
        if (value.empty() || value.size() > 3) return false;
        for (char c : value)
            if (c < '0' || c > '9') return false;
        slot = SafeStrToInt(value);
        return true;
    };
    switch (field) {
        case Field::Name: return setText(q.name);
        case Field::Sex: return setText(q.sex);
        case Field::Country: return setText(q.country);
        case Field::AgeMin: return setAge(q.ageMin);
        case Field::AgeMax: return setAge(q.ageMax);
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
    const Head* head = MatchHead(text.substr(pos));
    if (!head) return failed[state] = true, false;
    const std::size_t valueStart = pos + head->text.size();
    for (std::size_t end = text.find('\'', valueStart); end != std::string_view::npos;
         end = text.find('\'', end + 1)) {
        const std::string_view rest = text.substr(end + 1);
        const bool last = rest.empty();
        const bool more = rest.substr(0, kAnd.size()) == kAnd &&
                          MatchHead(rest.substr(kAnd.size())) != nullptr;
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

std::optional<FindQuery> ParseFindQuery(std::string_view text) {
    if (text.empty() || text.size() > kMaxLength) return std::nullopt;
    FindQuery q;
    std::vector<bool> failed((text.size() + 1) * 32, false);
    if (!ParseFrom(text, 0, q, failed)) return std::nullopt;
    return q;
}

}  // namespace tarnix::server
