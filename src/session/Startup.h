// SPDX-License-Identifier: MIT
// Program start-up and shutdown: the data module first, then the hidden main form, then
// the logon window; the program ends when the main form closes. Tests start the same
// objects in-process with their own services.
#pragma once

#include <memory>

#include "client/Data.h"
#include "platform/GlobalHotkey.h"

namespace tarnix {

class TResForm;

class ClientSession {
public:
    // Creates TDM, TResForm and the logon window, in that order, and shows the logon
    // window. When the exit timer fires or the main form closes, Ended() becomes true and
    // the application's event loop is asked to quit.
    explicit ClientSession(TDMServices services = {},
                           std::unique_ptr<GlobalHotkey> hotkeys = nullptr);
    // Windows first, then the main form, then the data module (which empties Data/Temp/).
    ~ClientSession();

    TDM& Dm() { return *dm_; }
    TResForm& Res() { return *res_; }
    bool Ended() const { return ended_; }

private:
    std::unique_ptr<TDM> dm_;
    std::unique_ptr<TResForm> res_;
    bool ended_ = false;
};

// The whole program: QApplication, the session, the event loop.
int RunTarnixChat(int argc, char** argv);

}  // namespace tarnix
