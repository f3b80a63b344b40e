// SPDX-License-Identifier: MIT
// The room windows behind the floor and moderation handlers' FloorUi. UI thread only.
#pragma once

#include "dispatch/FloorUi.h"

namespace tarnix {

class FloorWindows final : public FloorUi {
public:
    void ToggleHand(const QString& window, const std::string& nickname) override;
    void ClearHands(const QString& window) override;
    void GrantMic(const QString& window, const std::string& nickname) override;
    void RevokeMic(const QString& window, const std::string& nickname) override;
    void SetVoiceType(const QString& window, const std::string& type) override;
    void SetMemberRights(const QString& window, const std::string& nickname,
                         const std::string& rights) override;
    void ClearView(const QString& window) override;
};

}  // namespace tarnix
