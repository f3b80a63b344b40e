// SPDX-License-Identifier: MIT
// The whole client on the test twins (in-memory server connection, scripted dialogs, a
// recording sound player) in a temporary program folder, logged on: the ground of the
// benchmarks that measure a window.
#pragma once

#include <QTemporaryDir>
#include <memory>
#include <string>

#include "session/Startup.h"
#include "support/MemoryConnection.h"
#include "support/RecordingSoundPlayer.h"
#include "support/ScriptedDialogs.h"

namespace tarnix::bench {

class TwinClient {
public:
    // Logged on as nickname with the given user type ("0" ordinary, "3" administrator).
    TwinClient(const std::string& nickname, const std::string& type);
    ~TwinClient();

    // The server says text (one or more commands in one transmission); what the client
    // answers is dropped.
    void Say(const std::string& text);
    TDM& Dm() { return session_->Dm(); }

private:
    QTemporaryDir dir_;
    MemoryConnection conn_;
    ScriptedDialogs dialogs_;
    RecordingSoundPlayer sound_;
    std::unique_ptr<ClientSession> session_;
};

}  // namespace tarnix::bench
