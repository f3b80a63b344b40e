// SPDX-License-Identifier: MIT
// Administration family: the replies to the "Admins Pack" window's requests. Each reaches
// the window through AdminUi and is dropped while the window is closed; the group and room
// lists are fed by the room family's RGetGroups and RGetRooms.
#include <QString>

#include "client/Data.h"
#include "dispatch/Dispatcher.h"
#include "platform/Dialogs.h"
#include "session/Session.h"

namespace tarnix {
namespace {

// The Get replies only fill the window and show no box; while it is closed AdminUi drops them.
void OnRGetAInfo(Session& s, const cmd::RGetAInfo& c) { s.Admin().ShowUserRecord(c); }

void OnRGetOnLineCount(Session& s, const cmd::RGetOnLineCount& c) {
    s.Admin().ShowOnLineCount(c.count);
}

void OnRGetBlack(Session& s, const cmd::RGetBlack& c) {
    s.Admin().AddBlackRow(c.nickname, c.ip, c.date, c.mac);
}

void OnRAddBlack(Session& s, const cmd::RAddBlack& c) {
    // A box appears only when the row was really added: AddBlackRow answers false for a nickname
    // already listed or a closed window.
    if (!s.Admin().AddBlackRow(c.nickname, c.ip, c.date, c.mac)) return;
    TDM& dm = s.Dm();
    dm.Dlg().Information(QStringLiteral("User ") + dm.ToDisplay(c.nickname) +
                         QStringLiteral(" has been added to the black list"));
}

void OnREditBlack(Session& s, const cmd::REditBlack& c) {
    // SetBlackDate answers false for a nickname not in the table, so a missing row gets no success
    // box.
    if (!s.Admin().SetBlackDate(c.nickname, c.date)) return;
    TDM& dm = s.Dm();
    dm.Dlg().Information(QStringLiteral("The ban about ") + dm.ToDisplay(c.nickname) +
                         QStringLiteral(" has been successfully updated"));
}

void OnRDelBlack(Session& s, const cmd::RDelBlack& c) {
    if (!s.Admin().DeleteBlackRow(c.nickname)) return;
    TDM& dm = s.Dm();
    dm.Dlg().Information(QStringLiteral(" User ") + dm.ToDisplay(c.nickname) +
                         QStringLiteral(" has been removed from the black list"));
}

// A list fill shares AddInfoLine with RAddInfoList but shows no box per line.
void OnRGetInfoList(Session& s, const cmd::RGetInfoList& c) { s.Admin().AddInfoLine(c.text); }

void OnRAddInfoList(Session& s, const cmd::RAddInfoList& c) {
    if (!s.Admin().AddInfoLine(c.text)) return;
    TDM& dm = s.Dm();
    dm.Dlg().Information(QStringLiteral("Info ") + dm.ToDisplay(c.text) +
                         QStringLiteral(" Added OK"));
}

void OnRDelInfoList(Session& s, const cmd::RDelInfoList& c) {
    if (!s.Admin().DeleteInfoLine(c.text)) return;
    TDM& dm = s.Dm();
    dm.Dlg().Information(QStringLiteral("Info ") + dm.ToDisplay(c.text) +
                         QStringLiteral(" Deleted OK"));
}

}  // namespace

// Each handler is keyed by its command type's Name; registering the same name again replaces the
// earlier one.
void RegisterAdminHandlers(Dispatcher& d) {
    d.Register<&OnRGetAInfo>();
    d.Register<&OnRGetOnLineCount>();
    d.Register<&OnRGetBlack>();
    d.Register<&OnRAddBlack>();
    d.Register<&OnREditBlack>();
    d.Register<&OnRDelBlack>();
    d.Register<&OnRGetInfoList>();
    d.Register<&OnRAddInfoList>();
    d.Register<&OnRDelInfoList>();
}

}  // namespace tarnix
