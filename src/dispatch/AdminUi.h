// SPDX-License-Identifier: MIT
// The administration window as the administration handlers see it: its user record, its
// online count, its group and room lists, and its black-list and information tables. While
// the window is closed every call does nothing and the table calls answer false.
// Implemented on the windows side. UI thread only.
#pragma once

#include <string>

#include "protocol/commands/AdminCommands.h"

namespace tarnix {

class AdminUi {
public:
    virtual ~AdminUi() = default;

    virtual void ShowUserRecord(const cmd::RGetAInfo& record) = 0;
    virtual void ShowOnLineCount(const std::string& count) = 0;
    // RGetGroups and RGetRooms: appended to the three group lists, the three room lists.
    virtual void AddGroupItem(const std::string& group) = 0;
    virtual void AddRoomItem(const std::string& room) = 0;

    // The tables, rows found by Name or Info (exact match). Each answers whether it
    // changed anything: a row already there is not added again, a missing one not changed.
    virtual bool AddBlackRow(const std::string& nickname, const std::string& ip,
                             const std::string& date, const std::string& mac) = 0;
    virtual bool SetBlackDate(const std::string& nickname, const std::string& date) = 0;
    virtual bool DeleteBlackRow(const std::string& nickname) = 0;
    virtual bool AddInfoLine(const std::string& text) = 0;
    virtual bool DeleteInfoLine(const std::string& text) = 0;
};

}  // namespace tarnix
