// SPDX-License-Identifier: MIT
#include "history/HistoryWindows.h"

#include "history/History.h"

namespace tarnix {

void HistoryWindows::AddPartner(const QString& userId, const QString& nickname) {
    // HistoryForm is null once the window is closed, so a reply that arrives later is a no-op.
    if (HistoryForm) HistoryForm->AddPartner(userId, nickname);
}

void HistoryWindows::ShowHistory(const QString& userId, const QString& nickname,
                                 const std::string& html) {
    if (HistoryForm) HistoryForm->ShowHistory(userId, nickname, html);
}

void HistoryWindows::AddSearchHit(const QString& userId, const QString& nickname,
                                  const std::string& line) {
    if (HistoryForm) HistoryForm->AddSearchHit(userId, nickname, line);
}

void HistoryWindows::SearchFoundNothing() {
    // Search results are handled the same way, so none of them reopens the window.
    if (HistoryForm) HistoryForm->SearchFoundNothing();
}

}  // namespace tarnix
