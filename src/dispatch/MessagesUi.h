// SPDX-License-Identifier: MIT
// The message windows as the message handlers see them, each named by its component name
// ("msg..."), the FormName of its MsgFormTable row. Calls for a name with no open window do
// nothing. Implemented on the windows side. UI thread only.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "theme/Theme.h"

namespace tarnix {

class MessagesUi {
public:
    virtual ~MessagesUi() = default;

    virtual bool Exists(const QString& window) const = 0;
    // A new window for a peer whose message or file offer arrives: set up, shown and
    // registered in MsgFormTable with Flash "1". Returns its component name.
    virtual QString OpenForIncoming(const std::string& peer, const std::string& peerId) = 0;
    // The peer is online: caption, PeerOnline and, unless flashing, the normal icon.
    virtual void ShowPeerOnline(const QString& window, const QString& caption) = 0;
    virtual void AddLine(const QString& window, std::string_view name, std::string_view html) = 0;
    virtual void SetStatus(const QString& window, const QString& text, WinColor color) = 0;
    // Not minimised and the active window: the user is reading it.
    virtual bool IsLookedAt(const QString& window) const = 0;
    virtual void StartFlash(const QString& window) = 0;
    // The peer's answer to the own offer of fileName; an empty name answers the latest.
    virtual void FileAnswer(const QString& window, bool accepted, const std::string& fileName,
                            const QString& address, quint16 port) = 0;
};

}  // namespace tarnix
