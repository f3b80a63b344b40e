// SPDX-License-Identifier: MIT
// The contact list and the find/add window behind the handlers' ContactsUi and FindUi.
// UI thread only.
#pragma once

#include "dispatch/ContactsUi.h"
#include "dispatch/FindUi.h"

namespace tarnix {

struct MainFormHooks;
class TDM;

class ContactWindows final : public ContactsUi, public FindUi {
public:
    // The contact list, once created, serves the menu entries of hooks.
    ContactWindows(TDM& dm, const MainFormHooks& hooks) : dm_(dm), hooks_(hooks) {}

    void ShowContactList(const QString& caption, bool administrator) override;
    bool ContactListExists() const override;
    bool TickerRunning() const override;
    void StartTicker(const QString& line) override;

    void FindResult(const QString& nickname, const QString& countryCode, const QString& sex,
                    const QString& age, const QString& status, const QString& room) override;
    void FindNone() override;

private:
    TDM& dm_;
    const MainFormHooks& hooks_;
};

}  // namespace tarnix
