// SPDX-License-Identifier: MIT
// The history window behind the handlers' HistoryUi: every call is dropped while the
// window is closed. UI thread only.
#pragma once

#include "dispatch/HistoryUi.h"

namespace tarnix {

class HistoryWindows final : public HistoryUi {
public:
    void AddPartner(const QString& userId, const QString& nickname) override;
    void ShowHistory(const QString& userId, const QString& nickname,
                     const std::string& html) override;
    void AddSearchHit(const QString& userId, const QString& nickname,
                      const std::string& line) override;
    void SearchFoundNothing() override;
};

}  // namespace tarnix
