// SPDX-License-Identifier: MIT
// Logon family: the logon reply, the registration reply and the two ways the server ends
// the session.
#include <QString>

#include "client/Data.h"
#include "contacts/ContactTreeModel.h"
#include "dispatch/Dispatcher.h"
#include "platform/Dialogs.h"
#include "platform/ServerConnection.h"
#include "session/Session.h"

namespace tarnix {
namespace {

// Handles the logon reply. On success it fills Own and Servers, shows the contact list and adds
// the own row to AUserTable and the tree. It then saves the account, asks in one send for the
// online users, the contact list and the info lines, and re-enters any room windows still open.
void OnRLogin(Session& s, const cmd::RLogin& c) {
    TDM& dm = s.Dm();
    // Any result other than exactly "OK" is a refusal: the box is shown and no own field, table or
    // window changes, so LoggedIn keeps its earlier value.
    if (c.result != "OK") {
        dm.Dlg().Information(dm.LangText(14));
        return;
    }
    dm.Own.OwnId = c.userId;
    dm.Own.OwnName = c.nickname;
    dm.Own.OwnPassword = c.password;
    dm.Own.OwnCountry = c.country;
    dm.Own.OwnType = c.type;
    dm.Own.OwnAge = c.age;
    const std::string& dots = c.restrictions;
    // Each position of the restriction string is one flag, set only by the character '1'. For
    // example, "1010" sets noText and noVoice and clears the other two. A string shorter than four
    // characters, such as "101", leaves the previous OwnRDot untouched.
    if (dots.size() >= 4) {
        dm.Own.OwnRDot.noText = dots[0] == '1';
        dm.Own.OwnRDot.noVideo = dots[1] == '1';
        dm.Own.OwnRDot.noVoice = dots[2] == '1';
        dm.Own.OwnRDot.notAll = dots[3] == '1';
    }
    dm.Servers.VoicePort = c.voicePort;
    dm.Servers.VideoPort = c.videoPort;
    dm.Servers.VoiceHost = c.voiceHost;
    dm.Servers.VideoHost = c.videoHost;
    dm.Own.PaintAllowed = c.paintAllowed == "1";
    dm.Own.EchoAllowed = c.echoAllowed == "1";
    dm.Own.LoggedIn = true;

    // The second argument is true only when the type field is exactly "3".
    s.Contacts().ShowContactList(dm.ToDisplay(dm.Own.OwnName), dm.Own.OwnType == "3");

    const std::string& nick = c.nickname;
    // The own user joins AUserTable only once, so a repeated reply with the same nickname finds
    // the row and adds no duplicate.
    if (dm.Tables.AUserTable.Find("Name", nick) < 0) {
        dm.Tables.AUserTable.Append();
        dm.Tables.AUserTable.Set("ID", c.userId);
        dm.Tables.AUserTable.Set("Name", nick);
        dm.Tables.AUserTable.Set("Country", c.country);
    }
    ContactUser own;
    own.nickname = dm.ToDisplay(nick);
    own.userId = dm.ToDisplay(c.userId);
    own.type = dm.ToDisplay(c.type);
    dm.ContactTree().AddUserRow(QStringLiteral("AIM"), own, QStringLiteral("1"),
                                QString::fromStdString(c.color));

    MemTable& accounts = dm.Tables.AccountTable;
    // With SavePassword on, the account row of this nickname is updated in place, or appended when
    // there is none, and then written out. With it off, the table is left as loaded.
    if (dm.Settings.SavePassword) {
        if (!accounts.Locate("Name", nick)) accounts.Append();
        accounts.Set("Name", nick);
        accounts.Set("Pass", c.password);
        accounts.Set("Country", c.country);
        accounts.Set("Sex", c.type);
        accounts.Set("Age", c.age);
        dm.SaveAccounts();
    }
    const int row = accounts.Find("Name", nick);
    if (row >= 0) dm.SetSettingsLine(0, std::to_string(row + 1));

    // The three requests are joined into one text and leave in a single SendCommand, in this
    // order.
    std::string text = cmd::Encode(cmd::GetAllOnLine{.nickname = dm.Own.OwnName});
    cmd::Append(text, cmd::GetCList{.nickname = dm.Own.OwnName});
    cmd::Append(text, cmd::GetBInfo{.nickname = dm.Own.OwnName});
    dm.SendCommand(text);

    // These steps come after the own fields are set, because ReenterOpenRooms builds each JoinRoom
    // from Own.OwnName.
    s.Logon().CloseRegistrationWindow();
    s.Logon().CloseLogonWindow();
    dm.CheckConnectTimer.start();
    ReenterOpenRooms(s);
}

void OnRNewUser(Session& s, const cmd::RNewUser& c) {
    TDM& dm = s.Dm();
    // A refused registration shows an error and leaves the registration window open. A successful
    // one closes it and logs in at once with the nickname and password the reply carries, plus
    // MacText from the settings.
    if (c.result != "OK") {
        dm.Dlg().Error(dm.LangText(13));
        return;
    }
    s.Logon().CloseRegistrationWindow();
    dm.SendCommand(cmd::Encode(
        cmd::Login{.nickname = c.nickname, .password = c.password, .mac = dm.Settings.MacText}));
}

void OnAlreadyLogin(Session& s, const cmd::AlreadyLogin&) {
    TDM& dm = s.Dm();
    // The client is made inactive and the exit begun before the box appears, in the reverse order
    // of OnCloseUser.
    dm.MainClient().SetActive(false);
    dm.BeginExit();
    // The exit timer runs while this box is open: the program ends either way.
    dm.Dlg().Information(
        QStringLiteral("You have been logged off as you have logged in from another location"));
}

void OnCloseUser(Session& s, const cmd::CloseUserToClient& c) {
    TDM& dm = s.Dm();
    // The connection check stops before anything else, so it cannot act while the box is open.
    dm.CheckConnectTimer.stop();
    // This acts on the row ChatFormTable's cursor already sits on, without searching. With no
    // current row (RecNo below 0), no window is closed.
    if (dm.Tables.ChatFormTable.RecNo() >= 0)
        s.Logon().CloseWindowNamed(QString::fromStdString(dm.Tables.ChatFormTable.Get("FormName")));
    dm.Dlg().Information(dm.ToDisplay(c.text));
    // The exit begins only after the box has returned.
    dm.BeginExit();
}

}  // namespace

// Each handler is registered by its address, one call per command of the family.
void RegisterLogonHandlers(Dispatcher& d) {
    d.Register<&OnRLogin>();
    d.Register<&OnRNewUser>();
    d.Register<&OnAlreadyLogin>();
    d.Register<&OnCloseUser>();
}

}  // namespace tarnix
