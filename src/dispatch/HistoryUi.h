// SPDX-License-Identifier: MIT
// The history window as the history handlers see it; every call is dropped while the
// window is closed. Implemented on the windows side. UI thread only.
#pragma once

#include <QString>
#include <string>

namespace tarnix {

class HistoryUi {
public:
    virtual ~HistoryUi() = default;

    // HList: one partner; a partner already listed is not listed again.
    virtual void AddPartner(const QString& userId, const QString& nickname) = 0;
    // Hist: the whole history with one partner, HTML bytes as the server wrote them.
    virtual void ShowHistory(const QString& userId, const QString& nickname,
                             const std::string& html) = 0;
    // RFindHist: one hit of the own search, newest first.
    virtual void AddSearchHit(const QString& userId, const QString& nickname,
                              const std::string& line) = 0;
    // RFindHist "NO".
    virtual void SearchFoundNothing() = 0;
};

}  // namespace tarnix
