// SPDX-License-Identifier: MIT
// Private messages and file offers: PrivMsg, RPrivMsg, RRPrivMsg, PrivFile, RPrivFile.
#include "client/Data.h"
#include "dispatch/Dispatcher.h"
#include "messages/MessageFormat.h"
#include "session/Session.h"

namespace tarnix {
namespace {

bool ContainsBuzz(std::string_view text) {
    constexpr std::string_view Buzz = "/BUZZ";
    for (std::size_t i = 0; i + Buzz.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < Buzz.size()) {
            char c = text[i + k];
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            if (c != Buzz[k]) break;
            ++k;
        }
        if (k == Buzz.size()) return true;
    }
    return false;
}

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

void OnPrivMsg(Session& s, const Command& c) {
    TDM& dm = s.Dm();
    const std::string& sender = c.Field(1);
    const std::string& html = c.Field(2);
    dm.SendCommand(BuildCommand("RRPrivMsg", {sender, c.Field(3)}));
    if (sender.empty()) return;
    bool created = false;
    const QString window = WindowForIncoming(s, sender, c.Field(4), created);
    s.Messages().AddLine(window, sender, html);
    s.Messages().SetStatus(window, dm.LangText(30), dm.Settings.CurrentTheme.labelColor);
    FlashIncoming(s, window, created);
    dm.PlaySound(ContainsBuzz(html) ? QStringLiteral("Call.wav") : QStringLiteral("Msg.wav"));
}

// RPrivMsg and RRPrivMsg name the sending window itself.
void SetSendStatus(Session& s, const std::string& window, int text, WinColor color) {
    const QString name = QString::fromStdString(window);
    if (s.Messages().Exists(name)) s.Messages().SetStatus(name, s.Dm().LangText(text), color);
}

void OnRPrivMsg(Session& s, const Command& c) {
    SetSendStatus(s, c.Field(3), 28, s.Dm().Settings.CurrentTheme.buttonsFontColor);
}

void OnRRPrivMsg(Session& s, const Command& c) {
    SetSendStatus(s, c.Field(2), 29, s.Dm().Settings.CurrentTheme.titleColor);
}

void OnPrivFile(Session& s, const Command& c) {
    TDM& dm = s.Dm();
    const std::string& sender = c.Field(1);
    if (sender.empty()) return;
    bool created = false;
    const QString window = WindowForIncoming(s, sender, c.Field(4), created);
    s.Messages().AddLine(window, sender, FileOfferHtml(sender, c.Field(2), c.Field(3)));
    s.Messages().SetStatus(window, Latin(TransferIncomingStatus),
                           dm.Settings.CurrentTheme.labelColor);
    FlashIncoming(s, window, created);
}

void OnRPrivFile(Session& s, const Command& c) {
    const QString window = WindowOfPeer(s, c.Field(1));
    if (window.isEmpty()) return;
    s.Messages().ShowPeerOnline(window, s.Dm().ToDisplay(c.Field(1)));
    const bool accepted = c.Field(2) != "NO";
    FlashUnlessActive(s, window);
    // A port out of range becomes 0, which no connection reaches: the transfer aborts.
    const std::int32_t port = SafeStrToInt(c.Field(4));
    s.Messages().FileAnswer(window, accepted, QString::fromStdString(c.Field(3)),
                            static_cast<quint16>(port > 0 && port <= 65535 ? port : 0));
}

}  // namespace

void RegisterMessageHandlers(Dispatcher& d) {
    d.Register("PrivMsg", &OnPrivMsg);
    d.Register("RPrivMsg", &OnRPrivMsg);
    d.Register("RRPrivMsg", &OnRRPrivMsg);
    d.Register("PrivFile", &OnPrivFile);
    d.Register("RPrivFile", &OnRPrivFile);
}

}  // namespace tarnix
