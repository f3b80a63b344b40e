// SPDX-License-Identifier: MIT
// The "Admins Pack" window behind the administration handlers' AdminUi, and its two ways
// in: the contact list's "Admins Pack" and the room menu's "Ban". UI thread only.
#pragma once

#include <string>

#include "dispatch/AdminUi.h"

namespace tarnix {

class TDM;

// Shows the window (created when there is none) and brings it to the front.
void ShowAdmin(TDM& dm);
// The window on its "Black List" page with the nickname in both name fields; the user's
// record is asked for.
void ShowAdminForBan(TDM& dm, const std::string& nickname);

// Every call goes to the open window; with none, nothing happens.
class AdminWindows final : public AdminUi {
public:
    void ShowUserRecord(const cmd::RGetAInfo& record) override;
    void ShowOnLineCount(const std::string& count) override;
    void AddGroupItem(const std::string& group) override;
    void AddRoomItem(const std::string& room) override;
    bool AddBlackRow(const std::string& nickname, const std::string& ip, const std::string& date,
                     const std::string& mac) override;
    bool SetBlackDate(const std::string& nickname, const std::string& date) override;
    bool DeleteBlackRow(const std::string& nickname) override;
    bool AddInfoLine(const std::string& text) override;
    bool DeleteInfoLine(const std::string& text) override;
};

}  // namespace tarnix
