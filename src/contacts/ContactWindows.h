// SPDX-License-Identifier: MIT
// The contact list, the find/add window and the details window behind the handlers'
// ContactsUi, FindUi and InfoUi.
// UI thread only.
#pragma once

#include "dispatch/ContactsUi.h"
#include "dispatch/FindUi.h"
#include "dispatch/InfoUi.h"

namespace tarnix {

struct MainFormHooks;
class TDM;

class ContactWindows final : public ContactsUi, public FindUi, public InfoUi {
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

    void ShowInfo(const InfoDetails& details) override;
    bool ShowsUser(const QString& nickname) const override;
    void ShowPhoto(const std::string& jpeg) override;

private:
    TDM& dm_;
    const MainFormHooks& hooks_;
};

}  // namespace tarnix
