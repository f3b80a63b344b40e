// SPDX-License-Identifier: MIT
// Private messages and file offers: PrivMsg, RPrivMsg, RRPrivMsg, PrivFile, RPrivFile.
#include "client/Data.h"
#include "dispatch/Dispatcher.h"
#include "messages/MessageFormat.h"
#include "protocol/Ascii.h"
#include "session/Session.h"

namespace tarnix {
namespace {

QString Latin(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The open window registered for a peer; empty when there is none.
QString WindowOfPeer(Session& s, std::string_view peer) {
    if (peer.empty()) return {};
    MemTable& windows = s.Dm().Tables.MsgFormTable;
    const int row = windows.Find("Name", peer);
    if (row < 0) return {};
    const QString name = QString::fromStdString(windows.GetAt(row, "FormName"));
    return s.Messages().Exists(name) ? name : QString();
}

// Flashes the window unless the user is looking at it.
void FlashUnlessActive(Session& s, const QString& window) {
    if (s.Messages().IsLookedAt(window)) return;
    MemTable& windows = s.Dm().Tables.MsgFormTable;
    if (windows.Locate("FormName", window.toStdString())) windows.Set("Flash", "1");
    s.Messages().StartFlash(window);
}

// The sender's window, raised for an incoming item; a new one is created, set up, shown,
// registered and made to flash.
QString WindowForIncoming(Session& s, const std::string& sender, const std::string& senderId,
                          bool& created) {
    QString window = WindowOfPeer(s, sender);
    created = window.isEmpty();
    if (created) window = s.Messages().OpenForIncoming(sender, senderId);
    s.Messages().ShowPeerOnline(window, s.Dm().ToDisplay(sender));
    return window;
}

void FlashIncoming(Session& s, const QString& window, bool created) {
    if (created) {
        s.Messages().StartFlash(window);
    } else {
        FlashUnlessActive(s, window);
    }
}

void OnPrivMsg(Session& s, const cmd::PrivMsgToClient& c) {
    TDM& dm = s.Dm();
    const std::string& sender = c.sender;
    const std::string& html = c.html;
    dm.SendCommand(cmd::Encode(cmd::RRPrivMsg{.peer = sender, .window = c.window}));
    if (sender.empty()) return;
    bool created = false;
    const QString window = WindowForIncoming(s, sender, c.senderId, created);
    s.Messages().AddLine(window, sender, html);
    s.Messages().SetStatus(window, dm.LangText(30), dm.Settings.CurrentTheme.labelColor);
    FlashIncoming(s, window, created);
    dm.PlaySound(ContainsNoCase(html, "/BUZZ") ? QStringLiteral("Call.wav")
                                               : QStringLiteral("Msg.wav"));
}

// RPrivMsg and RRPrivMsg name the sending window itself.
void SetSendStatus(Session& s, const std::string& window, int text, WinColor color) {
    const QString name = QString::fromStdString(window);
    if (s.Messages().Exists(name)) s.Messages().SetStatus(name, s.Dm().LangText(text), color);
}

void OnRPrivMsg(Session& s, const cmd::RPrivMsg& c) {
    SetSendStatus(s, c.window, 28, s.Dm().Settings.CurrentTheme.buttonsFontColor);
}

void OnRRPrivMsg(Session& s, const cmd::RRPrivMsg& c) {
    SetSendStatus(s, c.window, 29, s.Dm().Settings.CurrentTheme.titleColor);
}

void OnPrivFile(Session& s, const cmd::PrivFileToClient& c) {
    TDM& dm = s.Dm();
    const std::string& sender = c.sender;
    if (sender.empty()) return;
    bool created = false;
    const QString window = WindowForIncoming(s, sender, c.senderId, created);
    s.Messages().AddLine(window, sender, FileOfferHtml(sender, c.fileName, c.size));
    s.Messages().SetStatus(window, Latin(TransferIncomingStatus),
                           dm.Settings.CurrentTheme.labelColor);
    FlashIncoming(s, window, created);
}

void OnRPrivFile(Session& s, const cmd::RPrivFileToClient& c) {
    const QString window = WindowOfPeer(s, c.peer);
    if (window.isEmpty()) return;
    s.Messages().ShowPeerOnline(window, s.Dm().ToDisplay(c.peer));
    const bool accepted = c.result != "NO";
    FlashUnlessActive(s, window);
    // A port out of range becomes 0, which no connection reaches: the transfer aborts.
    const std::int32_t port = SafeStrToInt(c.port);
    // An empty file name (a server that does not pass it on) answers the latest offer.
    s.Messages().FileAnswer(window, accepted, c.fileName, QString::fromStdString(c.address),
                            static_cast<quint16>(port > 0 && port <= 65535 ? port : 0));
}

}  // namespace

void RegisterMessageHandlers(Dispatcher& d) {
    d.Register<&OnPrivMsg>();
    d.Register<&OnRPrivMsg>();
    d.Register<&OnRRPrivMsg>();
    d.Register<&OnPrivFile>();
    d.Register<&OnRPrivFile>();
}

}  // namespace tarnix
