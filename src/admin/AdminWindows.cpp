// SPDX-License-Identifier: MIT
#include "admin/AdminWindows.h"

#include "admin/Admin.h"

namespace tarnix {

// An open window is reused and no second one is made; the new form is not stored here, since its
// creation sets AdminForm.
void ShowAdmin(TDM& dm) {
    TAdminForm* form = AdminForm ? AdminForm : new TAdminForm(dm);
    form->show();
    form->raise();
    form->activateWindow();
}

// AdminForm is set once ShowAdmin returns, so BanUser reaches the window just shown or created.
void ShowAdminForBan(TDM& dm, const std::string& nickname) {
    ShowAdmin(dm);
    AdminForm->BanUser(nickname);
}

// Replies that arrive after the window has closed find AdminForm null and are dropped; the bool
// calls then return false, && stopping before the call.
void AdminWindows::ShowUserRecord(const cmd::RGetAInfo& record) {
    if (AdminForm) AdminForm->ShowUserRecord(record);
}

void AdminWindows::ShowOnLineCount(const std::string& count) {
    if (AdminForm) AdminForm->ShowOnLineCount(count);
}

void AdminWindows::AddGroupItem(const std::string& group) {
    if (AdminForm) AdminForm->AddGroupItem(group);
}

void AdminWindows::AddRoomItem(const std::string& room) {
    if (AdminForm) AdminForm->AddRoomItem(room);
}

bool AdminWindows::AddBlackRow(const std::string& nickname, const std::string& ip,
                               const std::string& date, const std::string& mac) {
    return AdminForm && AdminForm->AddBlackRow(nickname, ip, date, mac);
}

bool AdminWindows::SetBlackDate(const std::string& nickname, const std::string& date) {
    return AdminForm && AdminForm->SetBlackDate(nickname, date);
}

bool AdminWindows::DeleteBlackRow(const std::string& nickname) {
    return AdminForm && AdminForm->DeleteBlackRow(nickname);
}

bool AdminWindows::AddInfoLine(const std::string& text) {
    return AdminForm && AdminForm->AddInfoLine(text);
}

bool AdminWindows::DeleteInfoLine(const std::string& text) {
    return AdminForm && AdminForm->DeleteInfoLine(text);
}

}  // namespace tarnix
