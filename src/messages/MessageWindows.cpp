// SPDX-License-Identifier: MIT
#include "messages/MessageWindows.h"

#include "messages/Msg.h"

namespace tarnix {

// True only when a top-level window with that object name is a TMsgForm; FindMsgForm's pointer
// converts to the bool.
bool MessageWindows::Exists(const QString& window) const { return FindMsgForm(window); }

QString MessageWindows::OpenForIncoming(const std::string& peer, const std::string& peerId) {
    // A new window is created and shown; its component name is returned so that later calls can
    // reach it by that name.
    return CreateMsgFormForIncoming(dm_, peer, peerId)->ComponentName();
}

void MessageWindows::ShowPeerOnline(const QString& window, const QString& caption) {
    TMsgForm* form = FindMsgForm(window);
    if (!form) return;
    form->SetFrameCaption(caption);
    form->PeerOnline = true;
    // The icon is reset only when the window is not flashing, so a running flash is not
    // interrupted; its idle frames use PeerOnline anyway.
    if (!form->Flashing()) form->SetIdleIcon();
}

void MessageWindows::AddLine(const QString& window, std::string_view name, std::string_view html) {
    if (TMsgForm* form = FindMsgForm(window)) form->AddLine(name, html);
}

void MessageWindows::SetStatus(const QString& window, const QString& text, WinColor color) {
    if (TMsgForm* form = FindMsgForm(window)) form->SetStatus(text, color);
}

bool MessageWindows::IsLookedAt(const QString& window) const {
    const TMsgForm* form = FindMsgForm(window);
    // False for an unknown window, a minimized one, or one that is not the active window.
    return form && !form->isMinimized() && form->isActiveWindow();
}

void MessageWindows::StartFlash(const QString& window) {
    if (TMsgForm* form = FindMsgForm(window)) form->StartFlash();
}

void MessageWindows::FileAnswer(const QString& window, bool accepted, const std::string& fileName,
                                const QString& address, quint16 port) {
    // An answer for a window that no longer exists is dropped.
    if (TMsgForm* form = FindMsgForm(window)) form->FileAnswer(accepted, fileName, address, port);
}

}  // namespace tarnix
