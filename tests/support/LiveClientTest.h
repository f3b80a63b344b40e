// SPDX-License-Identifier: MIT
// The client in the test process on its real server connection to a real tarnixd with the
// demo accounts, in a program folder of its own: the set-up of the end-to-end window tests.
// Header only: it needs the bots' tarnixd runner, which the support library does not link.
#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bot/Bot.h"
#include "bot/MediaBot.h"
#include "bot/TarnixdProcess.h"
#include "logon/First.h"
#include "platform/GlobalHotkey.h"
#include "rooms/Chat.h"
#include "rooms/MemberModel.h"
#include "rooms/RoomRegistry.h"
#include "rooms/RoomWindows.h"
#include "session/Startup.h"
#include "support/RecordingSoundPlayer.h"
#include "support/ScriptedAudio.h"
#include "support/ScriptedDialogs.h"
#include "support/WaitUntil.h"

namespace tarnix::test {

class LiveClientTest : public ::testing::Test {
protected:
    class NoHotkeys final : public GlobalHotkey {
    public:
        bool Register(int, int, int) override { return false; }
        void Unregister(int) override {}
    };

    // Starts tarnixd (--seed-demo added to the options). Call under ASSERT_NO_FATAL_FAILURE.
    void StartServer(testbot::TarnixdProcess::Options options = {}) {
        options.extraArgs.push_back("--seed-demo");
        server_ = std::make_unique<testbot::TarnixdProcess>(options);
        ASSERT_TRUE(server_->Start()) << server_->Error();
        ASSERT_TRUE(dir_.isValid());
    }

    // Writes addr.dat (with the given file port) and the language file, starts the client
    // and logs alice on. Call under ASSERT_NO_FATAL_FAILURE.
    void StartClientAsAlice(quint16 filePort) {
        StartClientAs(filePort, QStringLiteral("alice"), QStringLiteral("alice123"));
    }
    // The same for another demo account.
    void StartClientAs(quint16 filePort, const QString& nick, const QString& password) {
        const std::uint16_t chatPort = server_ ? server_->ChatPort() : chatPort_;
        Write(QStringLiteral("Data/addr.dat"), "127.0.0.1\r\n127.0.0.1\r\n" +
                                                   std::to_string(chatPort) + "\r\n" +
                                                   std::to_string(filePort) + "\r\n");
        QFile lang(QStringLiteral(TARNIX_TEST_LANGUAGE_FILE));
        ASSERT_TRUE(lang.open(QIODevice::ReadOnly));
        Write(QStringLiteral("Data/Lang/english.txt"), lang.readAll().toStdString());

        TDMServices services;
        services.programDir = dir_.path() + QLatin1Char('/');
        services.dialogs = &dialogs_;
        services.sound = &sound_;
        session_ = std::make_unique<ClientSession>(services, std::make_unique<NoHotkeys>(),
                                                   /*trayIcon=*/false);
        dm_ = &session_->Dm();
        // The room's sound devices are the twins; its voice connection is the real one.
        RoomVoice().devices = &audio_;
        if (dm_->Settings.MacText.empty()) dm_->Settings.MacText = "0A1B2C3D4E5F";
        ASSERT_TRUE(WaitUntil([&] { return dm_->Connected(); }));
        ASSERT_NE(FirstForm, nullptr);
        FirstForm->NameBox->setEditText(nick);
        FirstForm->PassEdit->setText(password);
        FirstForm->LoginButClick();
        ASSERT_TRUE(WaitUntil([&] { return dm_->Own.LoggedIn; }));
        ownNick_ = nick.toStdString();
    }

    void TearDown() override {
        session_.reset();
        bots_.clear();
        if (server_) server_->Stop();
    }

    // A bot logged on as a demo account (password nick + "123"), kept until the test ends.
    testbot::Bot& Online(const std::string& nick) {
        bots_.push_back(std::make_unique<testbot::Bot>());
        testbot::Bot& bot = *bots_.back();
        EXPECT_TRUE(bot.Connect(server_->ChatPort()));
        EXPECT_TRUE(bot.LoginOk(nick, nick + "123")) << nick;
        return bot;
    }
    // The bot enters the room and waits until it is in.
    static void BotEnters(testbot::Bot& bot, const std::string& group, const std::string& room) {
        bot.Send(cmd::JoinRoom{bot.Nick(), group, room, "", "0", ""});
        EXPECT_TRUE(bot.WaitFor<cmd::RJoinRoom>([&](const auto& r) { return r.room == room; }));
        EXPECT_TRUE(bot.WaitFor<cmd::SetVoiceType>()) << room;
    }
    // The client (logged on as alice) enters the room: its window once the voice type is in,
    // alice is listed and ready (when given) holds; null when that does not happen.
    TChatForm* AliceEnters(const std::string& group, const std::string& room,
                           const std::function<bool(TChatForm&)>& ready = {}) {
        return ClientEnters(group, room, ready);
    }
    // The same for whoever the client logged on as.
    TChatForm* ClientEnters(const std::string& group, const std::string& room,
                            const std::function<bool(TChatForm&)>& ready = {}) {
        SendJoinRoom(*dm_, session_->Core().Joins(),
                     cmd::JoinRoom{.nickname = ownNick_,
                                   .group = group,
                                   .room = room,
                                   .password = {},
                                   .invisible = "0",
                                   .fieldCount = 5});
        TChatForm* form = nullptr;
        const bool in = WaitUntil([&] {
            form = FindChatForm(RoomWindowOf(*dm_, room));
            return form && !form->VoiceType.empty() && form->Members()->Knows(ownNick_) &&
                   (!ready || ready(*form));
        });
        return in ? form : nullptr;
    }
    // Takes up to count payloads from a media bot while the client's event loop runs.
    static std::vector<std::string> Receive(testbot::MediaBot& media, std::size_t count,
                                            int timeoutMs = 15000) {
        std::vector<std::string> got;
        WaitUntil(
            [&] {
                for (std::string& p :
                     media.Receive(count - got.size(), std::chrono::milliseconds(5)))
                    got.push_back(std::move(p));
                return got.size() >= count || media.Closed();
            },
            timeoutMs);
        return got;
    }

    // Waits for the bot to get a command of type C (that matches, when a match is given) while
    // the client's event loop keeps running.
    template <class C>
    static std::optional<C> Gets(testbot::Bot& bot, const std::function<bool(const C&)>& match = {},
                                 int timeoutMs = 15000) {
        std::optional<C> got;
        const auto step = std::chrono::milliseconds(10);
        WaitUntil(
            [&] {
                got = match ? bot.WaitFor<C>(match, step) : bot.WaitFor<C>(step);
                return got.has_value();
            },
            timeoutMs);
        return got;
    }

    QString Path(const QString& relative) const {
        return dir_.path() + QLatin1Char('/') + relative;
    }
    void Write(const QString& relative, const std::string& bytes) {
        const QString path = Path(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }

    std::unique_ptr<testbot::TarnixdProcess> server_;
    std::uint16_t chatPort_ = 0;  // the server's chat port when another process started it
    std::string ownNick_;
    QTemporaryDir dir_;
    ScriptedDialogs dialogs_;
    RecordingSoundPlayer sound_;
    ScriptedAudioDevices audio_;
    std::unique_ptr<ClientSession> session_;
    TDM* dm_ = nullptr;
    std::vector<std::unique_ptr<testbot::Bot>> bots_;
};

}  // namespace tarnix::test
