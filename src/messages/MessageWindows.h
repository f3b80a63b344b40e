// SPDX-License-Identifier: MIT
// The message windows behind the handlers' MessagesUi: each call finds the TMsgForm of a
// component name and uses its public operations. UI thread only.
#pragma once

#include "dispatch/MessagesUi.h"

namespace tarnix {

class TDM;

class MessageWindows final : public MessagesUi {
public:
    explicit MessageWindows(TDM& dm) : dm_(dm) {}

    bool Exists(const QString& window) const override;
    QString OpenForIncoming(const std::string& peer, const std::string& peerId) override;
    void ShowPeerOnline(const QString& window, const QString& caption) override;
    void AddLine(const QString& window, std::string_view name, std::string_view html) override;
    void SetStatus(const QString& window, const QString& text, WinColor color) override;
    bool IsLookedAt(const QString& window) const override;
    void StartFlash(const QString& window) override;
    void FileAnswer(const QString& window, bool accepted, const std::string& fileName,
                    const QString& address, quint16 port) override;

private:
    TDM& dm_;
};

}  // namespace tarnix
