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

void OnRLogin(Session& s, const Command& c) {
    TDM& dm = s.Dm();
    if (c.Field(1) != "OK") {
        dm.Dlg().Information(dm.LangText(14));
        return;
    }
    dm.Own.OwnId = c.Field(13);
    dm.Own.OwnName = c.Field(2);
    dm.Own.OwnPassword = c.Field(3);
    dm.Own.OwnCountry = c.Field(4);
    dm.Own.OwnType = c.Field(5);
    dm.Own.OwnAge = c.Field(6);
    const std::string& dots = c.Field(7);
    if (dots.size() >= 4) {
        dm.Own.OwnRDot.noText = dots[0] == '1';
        dm.Own.OwnRDot.noVideo = dots[1] == '1';
        dm.Own.OwnRDot.noVoice = dots[2] == '1';
        dm.Own.OwnRDot.notAll = dots[3] == '1';
    }
    dm.Servers.VoicePort = c.Field(9);
    dm.Servers.VideoPort = c.Field(10);
    dm.Servers.VoiceHost = c.Field(14);
    dm.Servers.VideoHost = c.Field(15);
    dm.Own.PaintAllowed = c.Field(11) == "1";
    dm.Own.EchoAllowed = c.Field(12) == "1";
    dm.Own.LoggedIn = true;

    s.Contacts().ShowContactList(dm.ToDisplay(dm.Own.OwnName), dm.Own.OwnType == "3");

    const std::string& nick = c.Field(2);
    if (dm.Tables.AUserTable.Find("Name", nick) < 0) {
        dm.Tables.AUserTable.Append();
        dm.Tables.AUserTable.Set("ID", c.Field(13));
        dm.Tables.AUserTable.Set("Name", nick);
        dm.Tables.AUserTable.Set("Country", c.Field(4));
    }
    ContactUser own;
    own.nickname = dm.ToDisplay(nick);
    own.userId = dm.ToDisplay(c.Field(13));
    own.type = dm.ToDisplay(c.Field(5));
    dm.ContactTree().AddUserRow(QStringLiteral("AIM"), own, QStringLiteral("1"),
                                QString::fromStdString(c.Field(8)));

    MemTable& accounts = dm.Tables.AccountTable;
    if (dm.Settings.SavePassword) {
        if (!accounts.Locate("Name", nick)) accounts.Append();
        accounts.Set("Name", nick);
        accounts.Set("Pass", c.Field(3));
        accounts.Set("Country", c.Field(4));
        accounts.Set("Sex", c.Field(5));
        accounts.Set("Age", c.Field(6));
        dm.SaveAccounts();
    }
    const int row = accounts.Find("Name", nick);
    if (row >= 0) dm.SetSettingsLine(0, std::to_string(row + 1));

    std::string text = BuildCommand("GetAllOnLine", {dm.Own.OwnName});
    AppendCommand(text, "GetCList", {dm.Own.OwnName});
    AppendCommand(text, "GetBInfo", {dm.Own.OwnName});
    dm.SendCommand(text);

    s.Logon().CloseRegistrationWindow();
    s.Logon().CloseLogonWindow();
    dm.CheckConnectTimer.start();
}

void OnRNewUser(Session& s, const Command& c) {
    TDM& dm = s.Dm();
    if (c.Field(1) != "OK") {
        dm.Dlg().Error(dm.LangText(13));
        return;
    }
    s.Logon().CloseRegistrationWindow();
    dm.SendCommand(BuildCommand("Login", {c.Field(2), c.Field(3), dm.Settings.MacText}));
}

void OnAlreadyLogin(Session& s, const Command&) {
    TDM& dm = s.Dm();
    dm.MainClient().SetActive(false);
    dm.BeginExit();
    // The exit timer runs while this box is open: the program ends either way.
    dm.Dlg().Information(
        QStringLiteral("You have been logged off as you have logged in from another location"));
}

void OnCloseUser(Session& s, const Command& c) {
    TDM& dm = s.Dm();
    dm.CheckConnectTimer.stop();
    if (dm.Tables.ChatFormTable.RecNo() >= 0)
        s.Logon().CloseWindowNamed(QString::fromStdString(dm.Tables.ChatFormTable.Get("FormName")));
    dm.Dlg().Information(dm.ToDisplay(c.Field(1)));
    dm.BeginExit();
}

}  // namespace

void RegisterLogonHandlers(Dispatcher& d) {
    d.Register("RLogin", &OnRLogin);
    d.Register("RNewUser", &OnRNewUser);
    d.Register("AlreadyLogin", &OnAlreadyLogin);
    d.Register("CloseUser", &OnCloseUser);
}

}  // namespace tarnix
