// SPDX-License-Identifier: MIT
// tarnixd's chat logic without sockets or a process: a demo store in a temporary SQLite
// file, and sessions over memory connections that keep every frame the server wrote.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/Envelope.h"
#include "protocol/commands/Commands.h"
#include "protocol/pub.h"
#include "server/ChatServer.h"
#include "server/Log.h"
#include "server/store/sqlite/SqliteStore.h"

namespace tarnix::server::testing {

// A database file of its own under the temp folder, removed with its WAL files.
class TempDatabase {
public:
    TempDatabase() {
        static std::atomic<int> counter{0};
        path_ =
            std::filesystem::temp_directory_path() / ("tarnixd_unit_" + std::to_string(::getpid()) +
                                                      "_" + std::to_string(counter++) + ".db");
        Remove();
    }
    ~TempDatabase() { Remove(); }
    TempDatabase(const TempDatabase&) = delete;
    TempDatabase& operator=(const TempDatabase&) = delete;

    std::string Path() const { return path_.string(); }

private:
    void Remove() {
        std::error_code ec;
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(path_.string() + suffix, ec);
    }
    std::filesystem::path path_;
};

class MemoryConnection final : public Connection {
public:
    void Send(FramePtr frame, std::function<void()> onWritten, bool) override {
        if (closed) return;
        frames.push_back(*frame);
        if (!onWritten) return;
        if (holdWrites)
            held.push_back(std::move(onWritten));
        else
            onWritten();
    }
    void CloseAfterFlush() override { closed = true; }
    void Close() override { closed = true; }
    bool Closed() const override { return closed; }
    std::string RemoteAddress() const override { return "127.0.0.1"; }
    std::string LocalAddress() const override { return "127.0.0.1"; }

    std::vector<std::string> frames;
    bool closed = false;
    // When set, frames count as written only once the test runs `held`.
    bool holdWrites = false;
    std::vector<std::function<void()>> held;
};

// The command text of several commands in one transmission, in order.
template <class... C>
std::string Texts(const C&... commands) {
    std::string text;
    (cmd::Append(text, commands), ...);
    return text;
}

// Demo accounts as docs/SERVER.md lists them: alice lists bob and carol, bob lists alice,
// admin is an administrator.
class ChatFixture : public ::testing::Test {
protected:
    struct User {
        ClientPtr client;
        std::shared_ptr<MemoryConnection> conn;
        std::size_t read = 0;  // frames already taken by Received
    };

    ChatFixture() : store_(db_.Path()) {
        SetLogLevel(LogLevel::Off);
        config_.pbkdf2Iterations = 1;
        // Batches are written at once, and a delivery not confirmed yet is kept with them.
        config_.historyFlushMs = 0;
        config_.keepUnconfirmedMs = 0;
        config_.keyPoolSize = 2;
        if (!store_.Open() || !store_.SeedDemo(1)) ADD_FAILURE() << store_.Error();
        chat_ = std::make_unique<ChatServer>(io_.get_executor(), store_, config_, nullptr);
    }

    static std::string Nick(const User& u) { return u.client->account.nickname; }

    User Connect() {
        User user;
        user.conn = std::make_shared<MemoryConnection>();
        user.client = chat_->Attach(user.conn);
        return user;
    }

    // A session logged on with a demo password, its logon replies already taken.
    User LogOn(const std::string& nick, const std::string& password) {
        User user = Connect();
        Send(user, cmd::Login{nick, password, ""});
        EXPECT_TRUE(user.client->loggedOn) << nick;
        Received(user);
        return user;
    }

    // One transmission from the user, handled to the end.
    template <class C>
    void Send(User& user, const C& command) {
        SendText(user, cmd::Encode(command));
    }
    void SendText(User& user, std::string_view commandText) {
        // The server gets frame bodies: the envelope without the frame header.
        std::string body = WrapEnvelope(commandText).substr(8);
        asio::co_spawn(io_, chat_->HandleBody(user.client, std::move(body)), asio::detached);
        io_.run();
        io_.restart();
    }

    // The command text the server wrote to the user since the last call, frame by frame.
    std::string ReceivedText(User& user) {
        std::string text;
        for (; user.read < user.conn->frames.size(); ++user.read)
            text += DecodeFrameBody(user.conn->frames[user.read].substr(8));
        return text;
    }
    // The same, split into commands.
    std::vector<Command> Received(User& user) {
        const std::string text = ReceivedText(user);
        std::vector<Command> out;
        std::size_t pos = 0;
        Command command;
        while (SplitCommandAt(text, pos, command)) out.push_back(command);
        return out;
    }

    std::uint64_t Dropped() const { return chat_->Stats().dropped; }

    TempDatabase db_;
    asio::io_context io_;
    ServerConfig config_;
    SqliteStore store_;
    std::unique_ptr<ChatServer> chat_;
};

}  // namespace tarnix::server::testing
