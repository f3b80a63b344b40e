// SPDX-License-Identifier: MIT
// Contact-list replies: a contact removed, own details changed.
#include <QString>

#include "client/Data.h"
#include "contacts/ContactTreeModel.h"
#include "dispatch/Dispatcher.h"
#include "platform/Dialogs.h"
#include "session/Session.h"

namespace tarnix {
namespace {

void OnRDelCList(Session& s, const cmd::RDelCList& c) {
    TDM& dm = s.Dm();
    const std::string& nick = c.nickname;
    if (nick.empty()) return;
    if (dm.Tables.PUserTable.Locate("Name", nick)) {
        dm.Tables.PUserTable.Delete();
        dm.ContactTree().RemoveUserRow(QStringLiteral("PIM"), dm.ToDisplay(nick));
    } else if (dm.Tables.AUserTable.Find("Name", nick) >= 0) {
        dm.ContactTree().SetContactMark(dm.ToDisplay(nick), QStringLiteral("0"));
    }
}

void OnRSetInfo(Session& s, const cmd::RSetInfo& c) {
    TDM& dm = s.Dm();
    MemTable& accounts = dm.Tables.AccountTable;
    if (!accounts.Locate("Name", c.previousNickname)) return;
    // An empty password field means the password was not changed: the saved one stays, or
    // the next start (and the automatic new logon) would have none.
    const bool newPassword = !c.password.empty();
    accounts.Set("Name", c.nickname);
    if (newPassword) accounts.Set("Pass", c.password);
    accounts.Set("Country", c.country);
    accounts.Set("Sex", c.sex);
    accounts.Set("Age", c.age);
    if (dm.Own.OwnName == c.nickname) {
        if (newPassword) dm.Own.OwnPassword = c.password;
        dm.Own.OwnCountry = c.country;
    }
    dm.SaveAccounts();
    dm.Dlg().Information(QStringLiteral("You Info Updated"));
}

}  // namespace

void RegisterContactHandlers(Dispatcher& d) {
    d.Register<&OnRDelCList>();
    d.Register<&OnRSetInfo>();
}

}  // namespace tarnix
