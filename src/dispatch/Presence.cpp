// SPDX-License-Identifier: MIT
// Presence family: users coming online and going offline, for everyone and for the own
// contact list. Table updates always happen; the tree follows through TDM's model.
#include <QFileInfo>
#include <QString>

#include "client/Data.h"
#include "contacts/ContactTreeModel.h"
#include "dispatch/Dispatcher.h"
#include "protocol/Ascii.h"
#include "session/Session.h"

namespace tarnix {
namespace {

// The names of the two tree branches that user rows are added to and removed from, used as they
// stand.
const QString kOnline = QStringLiteral("AIM");
const QString kOffline = QStringLiteral("PIM");

// The sound chosen for this user coming online ("Online Action").
void PlayAction(TDM& dm, const std::string& nick) {
    MemTable& actions = dm.Tables.ActionTable;
    // Only the first ActionTable row whose UserName matches, ignoring case, counts. If its Using
    // is "1" the file plays; otherwise nothing plays, and later matching rows are never looked at.
    for (int r = 0; r < static_cast<int>(actions.RecordCount()); ++r) {
        if (!EqualsNoCase(actions.GetAt(r, "UserName"), nick)) continue;
        if (actions.GetAt(r, "Using") == "1")
            dm.PlaySoundFile(dm.ToDisplay(actions.GetAt(r, "FileName")));
        return;
    }
}

// The fields are set on the row just appended, and Name and ID are then read back from it for the
// tree row.
void AppendOnline(TDM& dm, const cmd::OnLine& c, const QString& inContactList) {
    MemTable& online = dm.Tables.AUserTable;
    online.Append();
    online.Set("ID", c.userId);
    online.Set("Name", c.nickname);
    online.Set("Country", c.country);
    online.Set("Sex", c.sex);
    online.Set("Age", c.age);
    ContactUser user;
    user.nickname = dm.ToDisplay(online.Get("Name"));
    user.userId = dm.ToDisplay(online.Get("ID"));
    // inContactList is "1" for a contact-list user and "0" for anyone else.
    dm.ContactTree().AddUserRow(kOnline, user, inContactList, QString::fromStdString(c.color));
}

// The user is online now: no longer an offline contact.
void LeaveOffline(TDM& dm, const std::string& nick) {
    MemTable& offline = dm.Tables.PUserTable;
    // Locate moves the cursor to the matching row, so Delete removes that row. A user not listed
    // as offline changes nothing.
    if (!offline.Locate("Name", nick)) return;
    offline.Delete();
    dm.ContactTree().RemoveUserRow(kOffline, dm.ToDisplay(nick));
}

void OnOnLine(Session& s, const cmd::OnLine& c) {
    TDM& dm = s.Dm();
    const std::string& nick = c.nickname;
    // An empty name and the own name are ignored. A user already in AUserTable is not appended
    // again, but the sound and the offline cleanup still run.
    if (nick.empty() || nick == dm.Own.OwnName) return;
    if (!dm.Tables.ActionTable.Empty()) PlayAction(dm, nick);
    if (dm.Tables.AUserTable.Find("Name", nick) < 0) AppendOnline(dm, c, QStringLiteral("0"));
    LeaveOffline(dm, nick);
}

void OnCLOnLine(Session& s, const cmd::CLOnLine& c) {
    TDM& dm = s.Dm();
    const std::string& nick = c.nickname;
    if (nick.empty()) return;
    // A contact already online through OnLine keeps its row and only gets the contact mark "1".
    if (dm.Tables.AUserTable.Find("Name", nick) >= 0) {
        dm.ContactTree().SetContactMark(dm.ToDisplay(nick), QStringLiteral("1"));
    } else {
        AppendOnline(dm, c, QStringLiteral("1"));
    }
    LeaveOffline(dm, nick);
}

void OnCLOffLine(Session& s, const cmd::CLOffLine& c) {
    TDM& dm = s.Dm();
    const std::string& nick = c.nickname;
    // An empty name, or a user already in PUserTable, is ignored, so repeated CLOffLine commands
    // add no duplicate rows.
    if (nick.empty() || dm.Tables.PUserTable.Find("Name", nick) >= 0) return;
    MemTable& offline = dm.Tables.PUserTable;
    offline.Append();
    offline.Set("ID", c.userId);
    offline.Set("Name", nick);
    ContactUser user;
    user.nickname = dm.ToDisplay(offline.Get("Name"));
    user.userId = dm.ToDisplay(offline.Get("ID"));
    dm.ContactTree().AddUserRow(kOffline, user, QStringLiteral("1"), QString());
    // The online row, if any, goes only after the offline row exists, so the contact is never
    // missing from both branches.
    if (dm.Tables.AUserTable.Locate("Name", nick)) {
        dm.Tables.AUserTable.Delete();
        dm.ContactTree().RemoveUserRow(kOnline, dm.ToDisplay(nick));
    }
}

// OffLine only removes the online row. Users reach PUserTable only through CLOffLine.
void OnOffLine(Session& s, const cmd::OffLine& c) {
    TDM& dm = s.Dm();
    const std::string& nick = c.nickname;
    if (nick.empty()) return;
    if (dm.Tables.AUserTable.Locate("Name", nick)) {
        dm.Tables.AUserTable.Delete();
        dm.ContactTree().RemoveUserRow(kOnline, dm.ToDisplay(nick));
    }
}

}  // namespace

void RegisterPresenceHandlers(Dispatcher& d) {
    d.Register<&OnOnLine>();
    d.Register<&OnCLOnLine>();
    d.Register<&OnCLOffLine>();
    d.Register<&OnOffLine>();
}

}  // namespace tarnix
