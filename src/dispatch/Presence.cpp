// SPDX-License-Identifier: MIT
// Presence family: users coming online and going offline, for everyone and for the own
// contact list. Table updates always happen; the tree follows through TDM's model.
#include <QFileInfo>
#include <QString>

#include "client/Data.h"
#include "contacts/ContactTreeModel.h"
#include "dispatch/Dispatcher.h"
#include "session/Session.h"

namespace tarnix {
namespace {

const QString kOnline = QStringLiteral("AIM");
const QString kOffline = QStringLiteral("PIM");

bool SameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x -= 32;
        if (y >= 'a' && y <= 'z') y -= 32;
        if (x != y) return false;
    }
    return true;
}

// The sound chosen for this user coming online ("Online Action").
void PlayAction(TDM& dm, const std::string& nick) {
    MemTable& actions = dm.Tables.ActionTable;
    for (int r = 0; r < static_cast<int>(actions.RecordCount()); ++r) {
        if (!SameNoCase(actions.GetAt(r, "UserName"), nick)) continue;
        if (actions.GetAt(r, "Using") == "1")
            dm.PlaySoundFile(dm.ToDisplay(actions.GetAt(r, "FileName")));
        return;
    }
}

void AppendOnline(TDM& dm, const Command& c, const QString& inContactList) {
    MemTable& online = dm.Tables.AUserTable;
    online.Append();
    online.Set("ID", c.Field(10));
    online.Set("Name", c.Field(1));
    online.Set("Country", c.Field(2));
    online.Set("Sex", c.Field(3));
    online.Set("Age", c.Field(4));
    ContactUser user;
    user.nickname = dm.ToDisplay(online.Get("Name"));
    user.userId = dm.ToDisplay(online.Get("ID"));
    dm.ContactTree().AddUserRow(kOnline, user, inContactList, QString::fromStdString(c.Field(9)));
}

// The user is online now: no longer an offline contact.
void LeaveOffline(TDM& dm, const std::string& nick) {
    MemTable& offline = dm.Tables.PUserTable;
    if (!offline.Locate("Name", nick)) return;
    offline.Delete();
    dm.ContactTree().RemoveUserRow(kOffline, dm.ToDisplay(nick));
}

void OnOnLine(Session& s, const Command& c) {
    TDM& dm = s.Dm();
    const std::string& nick = c.Field(1);
    if (nick.empty() || nick == dm.Own.OwnName) return;
    if (!dm.Tables.ActionTable.Empty()) PlayAction(dm, nick);
    if (dm.Tables.AUserTable.Find("Name", nick) < 0) AppendOnline(dm, c, QStringLiteral("0"));
    LeaveOffline(dm, nick);
}

void OnCLOnLine(Session& s, const Command& c) {
    TDM& dm = s.Dm();
    const std::string& nick = c.Field(1);
    if (nick.empty()) return;
    if (dm.Tables.AUserTable.Find("Name", nick) >= 0) {
        dm.ContactTree().SetContactMark(dm.ToDisplay(nick), QStringLiteral("1"));
    } else {
        AppendOnline(dm, c, QStringLiteral("1"));
    }
    LeaveOffline(dm, nick);
}

void OnCLOffLine(Session& s, const Command& c) {
    TDM& dm = s.Dm();
    const std::string& nick = c.Field(1);
    if (nick.empty() || dm.Tables.PUserTable.Find("Name", nick) >= 0) return;
    MemTable& offline = dm.Tables.PUserTable;
    offline.Append();
    offline.Set("ID", c.Field(2));
    offline.Set("Name", nick);
    ContactUser user;
    user.nickname = dm.ToDisplay(offline.Get("Name"));
    user.userId = dm.ToDisplay(offline.Get("ID"));
    dm.ContactTree().AddUserRow(kOffline, user, QStringLiteral("1"), QString());
    if (dm.Tables.AUserTable.Locate("Name", nick)) {
        dm.Tables.AUserTable.Delete();
        dm.ContactTree().RemoveUserRow(kOnline, dm.ToDisplay(nick));
    }
}

void OnOffLine(Session& s, const Command& c) {
    TDM& dm = s.Dm();
    const std::string& nick = c.Field(1);
    if (nick.empty()) return;
    if (dm.Tables.AUserTable.Locate("Name", nick)) {
        dm.Tables.AUserTable.Delete();
        dm.ContactTree().RemoveUserRow(kOnline, dm.ToDisplay(nick));
    }
}

}  // namespace

void RegisterPresenceHandlers(Dispatcher& d) {
    d.Register("OnLine", &OnOnLine);
    d.Register("CLOnLine", &OnCLOnLine);
    d.Register("CLOffLine", &OnCLOffLine);
    d.Register("OffLine", &OnOffLine);
}

}  // namespace tarnix
