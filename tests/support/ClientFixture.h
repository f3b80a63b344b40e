// SPDX-License-Identifier: MIT
// A client started in its own temporary program directory, with the in-memory server
// connection, scripted boxes, a recording sound player and a recording hotkey service.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "client/Data.h"
#include "platform/GlobalHotkey.h"
#include "protocol/pub.h"
#include "session/Startup.h"
#include "support/MemoryConnection.h"
#include "support/RecordingSoundPlayer.h"
#include "support/ScriptedDialogs.h"

namespace tarnix::test {

class RecordingHotkey final : public GlobalHotkey {
public:
    struct Registration {
        int id, key, modifiers;
    };
    explicit RecordingHotkey(std::vector<Registration>* log) : log_(log) {}
    bool Register(int id, int key, int modifiers) override {
        log_->push_back({id, key, modifiers});
        return true;
    }
    void Unregister(int) override {}

private:
    std::vector<Registration>* log_;
};

class ClientFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString Path(const QString& relative) const { return dir.path() + QLatin1Char('/') + relative; }
    void WriteFile(const QString& relative, const std::string& bytes) const;
    std::string ReadFile(const QString& relative) const;
    // addr.dat pointing at a loopback server, and the English language table.
    void PrepareFolder(quint16 serverPort = 6000);

    void Start();
    void Stop();
    // Server side of the in-memory connection.
    void ServerSays(const std::string& commandText);
    // Connects and answers the logon with OK for nick.
    void LogOn(const std::string& nick = "alice", const std::string& restrictions = "0000");
    std::vector<std::string> SentNames() const { return conn->SentCommandNames(); }
    // Commands sent since the last call, with their fields.
    std::vector<Command> TakeSent();

    QTemporaryDir dir;
    std::unique_ptr<MemoryConnection> conn;
    ScriptedDialogs dialogs;
    RecordingSoundPlayer sound;
    std::vector<RecordingHotkey::Registration> hotkeys;
    std::unique_ptr<ClientSession> session;
    TDM* dm = nullptr;

private:
    std::size_t taken_ = 0;
};

// A running client logged on as alice, with the logon's own requests already taken.
class LoggedOnFixture : public ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        PrepareFolder();
        Start();
        LogOn("alice");
        TakeSent();
    }
};

}  // namespace tarnix::test
