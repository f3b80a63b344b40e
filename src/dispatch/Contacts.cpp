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

void OnRDelCList(Session& s, const Command& c) {
    TDM& dm = s.Dm();
    const std::string& nick = c.Field(1);
    if (nick.empty()) return;
    if (dm.Tables.PUserTable.Locate("Name", nick)) {
        dm.Tables.PUserTable.Delete();
        dm.ContactTree().RemoveUserRow(QStringLiteral("PIM"), dm.ToDisplay(nick));
    } else if (dm.Tables.AUserTable.Find("Name", nick) >= 0) {
        dm.ContactTree().SetContactMark(dm.ToDisplay(nick), QStringLiteral("0"));
    }
}

void OnRSetInfo(Session& s, const Command& c) {
    TDM& dm = s.Dm();
    MemTable& accounts = dm.Tables.AccountTable;
    if (!accounts.Locate("Name", c.Field(6))) return;
    accounts.Set("Name", c.Field(1));
    accounts.Set("Pass", c.Field(5));
    accounts.Set("Country", c.Field(2));
    accounts.Set("Sex", c.Field(3));
    accounts.Set("Age", c.Field(4));
    if (dm.Own.OwnName == c.Field(1)) {
        dm.Own.OwnPassword = c.Field(5);
        dm.Own.OwnCountry = c.Field(2);
    }
    dm.SaveAccounts();
    dm.Dlg().Information(QStringLiteral("You Info Updated"));
}

}  // namespace

void RegisterContactHandlers(Dispatcher& d) {
    d.Register("RDelCList", &OnRDelCList);
    d.Register("RSetInfo", &OnRSetInfo);
}

}  // namespace tarnix
