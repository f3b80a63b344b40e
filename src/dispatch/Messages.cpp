// SPDX-License-Identifier: MIT
// Private messages and file offers: PrivMsg, RPrivMsg, RRPrivMsg, PrivFile, RPrivFile.
#include <QApplication>

#include "contacts/Main.h"
#include "client/Data.h"
#include "dispatch/Dispatcher.h"
#include "messages/MessageFormat.h"
#include "messages/Msg.h"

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

// Flashes the window unless the user is looking at it.
void FlashUnlessActive(TDM& dm, TMsgForm& form) {
    if (!form.isMinimized() && form.isActiveWindow()) return;
    if (dm.MsgFormTable.Locate("FormName", form.ComponentName().toStdString()))
        dm.MsgFormTable.Set("Flash", "1");
    form.StartFlash();
}

// The sender's window, raised for an incoming item; a new one is created, set up, shown,
// registered and made to flash.
TMsgForm& WindowForIncoming(TDM& dm, const std::string& sender, const std::string& senderId,
                            bool& created) {
    TMsgForm* form = FindMsgFormByPeer(sender);
    created = form == nullptr;
    if (!form) form = CreateMsgFormForIncoming(sender, senderId);
    form->SetFrameCaption(dm.ToDisplay(sender));
    form->PeerOnline = true;
    if (!form->Flashing()) form->SetIdleIcon();
    return *form;
}

void OnPrivMsg(TDM& dm, const Command& c) {
    const std::string& sender = c.Field(1);
    const std::string& html = c.Field(2);
    dm.SendCommand(BuildCommand("RRPrivMsg", {sender, c.Field(3)}));
    if (sender.empty()) return;
    bool created = false;
    TMsgForm& form = WindowForIncoming(dm, sender, c.Field(4), created);
    form.AddLine(sender, html);
    form.SetStatus(dm.LangText(30), dm.CurrentTheme.labelColor);
    if (created) {
        form.StartFlash();
    } else {
        FlashUnlessActive(dm, form);
    }
    dm.PlaySound(ContainsBuzz(html) ? QStringLiteral("Call.wav") : QStringLiteral("Msg.wav"));
}

void OnRPrivMsg(TDM& dm, const Command& c) {
    if (TMsgForm* form = FindMsgForm(QString::fromStdString(c.Field(3))))
        form->SetStatus(dm.LangText(28), dm.CurrentTheme.buttonsFontColor);
}

void OnRRPrivMsg(TDM& dm, const Command& c) {
    if (TMsgForm* form = FindMsgForm(QString::fromStdString(c.Field(2))))
        form->SetStatus(dm.LangText(29), dm.CurrentTheme.titleColor);
}

void OnPrivFile(TDM& dm, const Command& c) {
    const std::string& sender = c.Field(1);
    if (sender.empty()) return;
    bool created = false;
    TMsgForm& form = WindowForIncoming(dm, sender, c.Field(4), created);
    form.AddLine(sender, FileOfferHtml(sender, c.Field(2), c.Field(3)));
    form.SetStatus(Latin(TransferIncomingStatus), dm.CurrentTheme.labelColor);
    if (created) {
        form.StartFlash();
    } else {
        FlashUnlessActive(dm, form);
    }
}

void OnRPrivFile(TDM& dm, const Command& c) {
    TMsgForm* form = FindMsgFormByPeer(c.Field(1));
    if (!form) return;
    form->SetFrameCaption(dm.ToDisplay(c.Field(1)));
    form->PeerOnline = true;
    if (!form->Flashing()) form->SetIdleIcon();
    const bool accepted = c.Field(2) != "NO";
    FlashUnlessActive(dm, *form);
    // A port out of range becomes 0, which no connection reaches: the transfer aborts.
    const std::int32_t port = SafeStrToInt(c.Field(4));
    // Field 5 names the offered file; a server that does not pass it on leaves it empty.
    form->FileAnswer(accepted, c.Field(5), QString::fromStdString(c.Field(3)),
                     static_cast<quint16>(port > 0 && port <= 65535 ? port : 0));
}

}  // namespace

void RegisterMessageHandlers() {
    RegisterCommandHandler("PrivMsg", &OnPrivMsg);
    RegisterCommandHandler("RPrivMsg", &OnRPrivMsg);
    RegisterCommandHandler("RRPrivMsg", &OnRRPrivMsg);
    RegisterCommandHandler("PrivFile", &OnPrivFile);
    RegisterCommandHandler("RPrivFile", &OnRPrivFile);
    // "Send Message" of the contact list opens the message window.
    if (!MainHooks().openMessageWindow) MainHooks().openMessageWindow = &OpenMessageWindow;
}

}  // namespace tarnix
