// SPDX-License-Identifier: MIT
// Program start-up and shutdown: the data module first, then the hidden main form, then
// the logon window; the program ends when the main form closes. Tests start the same
// objects in-process with their own services.
#pragma once

#include <memory>

#include "admin/AdminWindows.h"
#include "client/Data.h"
#include "contacts/ContactWindows.h"
#include "contacts/Main.h"
#include "history/HistoryWindows.h"
#include "logon/LogonWindows.h"
#include "messages/MessageWindows.h"
#include "platform/GlobalHotkey.h"
#include "rooms/FloorWindows.h"
#include "rooms/RoomWindows.h"
#include "session/Session.h"
#include "video/VideoWindows.h"

namespace tarnix {

class TResForm;
class TrayIcon;
class AudioDevices;
class EchoWindows;

class ClientSession {
public:
    // Creates TDM (missing dialogs and sound get Qt's message boxes and the QSoundEffect
    // player), installs the features, then TResForm and the logon window, in that order, and
    // shows the logon window. When the exit timer fires or the main form closes, Ended()
    // becomes true and the application's event loop is asked to quit. trayIcon false keeps
    // the tray icon away (tests); its menu stays.
    explicit ClientSession(TDMServices services = {},
                           std::unique_ptr<GlobalHotkey> hotkeys = nullptr, bool trayIcon = true);
    // Windows first, then the main form, then the data module (which empties Data/Temp/).
    ~ClientSession();
    ClientSession(const ClientSession&) = delete;
    ClientSession& operator=(const ClientSession&) = delete;

    TDM& Dm() { return core_->Dm(); }
    Session& Core() { return *core_; }
    TResForm& Res() { return *res_; }
    TrayIcon& Tray() { return *tray_; }
    const MainFormHooks& Hooks() const { return hooks_; }
    bool Ended() const { return ended_; }
    // The sound devices of voice and the echo loop (Qt Multimedia; tests hand the echo
    // window scripted ones through Echo().UseDevices).
    AudioDevices& Audio() { return *audio_; }
    // The Echo Setup window, made hidden at start-up.
    EchoWindows& Echo() { return *echo_; }

private:
    void CreateVoiceWindows();
    static TDMServices WithDefaults(TDMServices services, std::unique_ptr<Dialogs>& dialogs,
                                    std::unique_ptr<SoundPlayer>& sound);

    std::unique_ptr<Dialogs> ownDialogs_;
    std::unique_ptr<SoundPlayer> ownSound_;
    MainFormHooks hooks_;
    std::unique_ptr<Session> core_;
    std::unique_ptr<ContactWindows> contactWindows_;
    LogonWindows logonWindows_;
    std::unique_ptr<MessageWindows> messageWindows_;
    std::unique_ptr<RoomWindows> roomWindows_;
    FloorWindows floorWindows_;
    AdminWindows adminWindows_;
    HistoryWindows historyWindows_;
    VideoWindows videoWindows_;
    std::unique_ptr<TrayIcon> tray_;
    std::unique_ptr<TResForm> res_;
    std::unique_ptr<AudioDevices> audio_;
    std::unique_ptr<EchoWindows> echo_;
    bool ended_ = false;
};

// The whole program: QApplication, the session, the event loop.
int RunTarnixChat(int argc, char** argv);

}  // namespace tarnix
