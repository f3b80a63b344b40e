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

}  // namespace tarnix::server
