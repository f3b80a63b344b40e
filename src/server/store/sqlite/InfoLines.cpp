// SPDX-License-Identifier: MIT
// The info lines of the ticker.
#include "server/store/sqlite/SqliteStore.h"

namespace tarnix::server {

std::vector<std::string> SqliteStore::InfoLines() {
    std::vector<std::string> out;
    Statement* s = db_.Prepare("SELECT line FROM info_lines ORDER BY id");
    if (!s) return out;
    while (s->Step()) out.push_back(s->Text(0));
    return out;
}

bool SqliteStore::AddInfoLine(std::string_view line) {
    // Inserts nothing when the same text is already there, so a duplicate returns false instead of
    // adding a second row.
    Statement* s = db_.Prepare(
        "INSERT INTO info_lines(line) SELECT ?1 WHERE NOT EXISTS "
        "(SELECT 1 FROM info_lines WHERE line = ?1)");
    if (!s) return false;
    s->Bind(1, line);
    return s->Run() && db_.Changes() == 1;
}

bool SqliteStore::DeleteInfoLine(std::string_view line) {
    Statement* s = db_.Prepare("DELETE FROM info_lines WHERE line = ?1");
    if (!s) return false;
    s->Bind(1, line);
    // Removes every row with exactly this text, and returns true when at least one was removed.
    return s->Run() && db_.Changes() > 0;
}

}  // namespace tarnix::server
