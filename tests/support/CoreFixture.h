// SPDX-License-Identifier: MIT
// The client core started in its own temporary program directory, with the in-memory server
// connection, scripted boxes and a recording sound player; no windows. ClientFixture builds
// the whole client on the same ground.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "client/Data.h"
#include "protocol/commands/Commands.h"
#include "protocol/pub.h"
#include "support/MemoryConnection.h"
#include "support/RecordingSoundPlayer.h"
#include "support/ScriptedDialogs.h"

namespace tarnix {
class Session;
}

namespace tarnix::test {

// The logon reply the tests' server gives: "OK" for nick, password "secret1", a normal user
// with the colour 255, the relays at voice.host:7001 and video.host:7002.
cmd::RLogin SampleLogonReply(const std::string& nick = "alice",
                             const std::string& restrictions = "0000");

// The typed command a sent command decodes to; the test fails when it does not (another
// name, too few fields).
template <class C>
C As(const Command& command) {
    C typed;
    EXPECT_TRUE(cmd::Decode(command, typed)) << command.name << " is not " << C::Name;
    return typed;
}

class CoreFixture : public ::testing::Test {
protected:
    CoreFixture();
    ~CoreFixture() override;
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
    // Those of them named as C, decoded; the others are dropped.
    template <class C>
    std::vector<C> TakeSentAs() {
        std::vector<C> out;
        for (const Command& c : TakeSent())
            if (c.name == C::Name) out.push_back(As<C>(c));
        return out;
    }

    QTemporaryDir dir;
    std::unique_ptr<MemoryConnection> conn;
    ScriptedDialogs dialogs;
    RecordingSoundPlayer sound;
    TDM* dm = nullptr;

private:
    // The core alone: a session without windows, with the handler families that need none.
    virtual TDM& StartClient(const TDMServices& services);
    virtual void StopClient();

    std::unique_ptr<Session> core_;
    std::size_t taken_ = 0;
};

// A running client logged on as alice, with the logon's own requests already taken.
template <class Fixture>
class LoggedOn : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        this->PrepareFolder();
        this->Start();
        this->LogOn("alice");
        this->TakeSent();
    }
};

}  // namespace tarnix::test
