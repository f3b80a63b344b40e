// SPDX-License-Identifier: MIT
// The whole client (windows included) on the ground of CoreFixture, with a recording hotkey
// service.
#pragma once

#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "platform/GlobalHotkey.h"
#include "session/Startup.h"
#include "support/CoreFixture.h"
#include "support/MemoryMediaConnection.h"
#include "support/ScriptedAudio.h"

namespace tarnix {
class TChatForm;
}

namespace tarnix::test {

class RecordingHotkey final : public GlobalHotkey {
public:
    struct Registration {
        int id, key, modifiers;
    };
    explicit RecordingHotkey(std::vector<Registration>* log) : log_(log) {}
    bool Register(int id, int key, int modifiers) override {
        log_->push_back({id, key, modifiers});
        std::erase_if(active, [id](const Registration& r) { return r.id == id; });
        active.push_back({id, key, modifiers});
        return true;
    }
    void Unregister(int id) override {
        unregistered.push_back(id);
        std::erase_if(active, [id](const Registration& r) { return r.id == id; });
    }
    // The user presses key with modifiers anywhere on the desktop: the registration that
    // holds it, if any, reports its id. False when no registration holds the key.
    bool Press(int key, int modifiers) {
        for (const Registration& r : active)
            if (r.key == key && r.modifiers == modifiers) {
                emit Pressed(r.id);
                return true;
            }
        return false;
    }

    std::vector<Registration> active;  // what is registered now
    std::vector<int> unregistered;     // ids, in order

private:
    std::vector<Registration>* log_;
};

class ClientFixture : public CoreFixture {
protected:
    // The server lets the own user into room: the current room window after it, null when
    // none opened.
    TChatForm* ServerLetsIn(const std::string& room, const std::string& group = "Talk",
                            const std::string& owner = "0");

    // The media room's voice connection, connected to the relay the test plays; null when
    // the window has none.
    MemoryMediaConnection* ConnectVoice(TChatForm* form);

    std::vector<RecordingHotkey::Registration> hotkeys;
    std::unique_ptr<ClientSession> session;
    // The room windows' sound devices and voice connections are the twins.
    ScriptedAudioDevices audio;
    std::vector<QPointer<MemoryMediaConnection>> voiceConnections;  // as the windows made them

private:
    TDM& StartClient(const TDMServices& services) override;
    void StopClient() override { session.reset(); }
};

using LoggedOnFixture = LoggedOn<ClientFixture>;

}  // namespace tarnix::test
