// SPDX-License-Identifier: MIT
// The find/add window as the RFind handler sees it; both calls are dropped while the window
// is closed. Implemented on the windows side. UI thread only.
#pragma once

#include <QString>

namespace tarnix {

class FindUi {
public:
    virtual ~FindUi() = default;

    // One matching user.
    virtual void FindResult(const QString& nickname, const QString& countryCode, const QString& sex,
                            const QString& age, const QString& status, const QString& room) = 0;
    // Nobody matches.
    virtual void FindNone() = 0;
};

}  // namespace tarnix
