// SPDX-License-Identifier: MIT
// What handlers ask of the contact list window beyond the tree model they drive themselves:
// to open it after the logon, and its ticker. Implemented on the windows side. UI thread only.
#pragma once

#include <QString>

namespace tarnix {

class ContactsUi {
public:
    virtual ~ContactsUi() = default;

    // Created when missing, shown with the own nickname as caption and the administration
    // entry for administrators.
    virtual void ShowContactList(const QString& caption, bool administrator) = 0;
    virtual bool ContactListExists() const = 0;
    // false while the contact list is closed.
    virtual bool TickerRunning() const = 0;
    // Does nothing while the contact list is closed.
    virtual void StartTicker(const QString& line) = 0;
};

}  // namespace tarnix
