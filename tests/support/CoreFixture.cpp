// SPDX-License-Identifier: MIT
#include "support/CoreFixture.h"

#include <QDir>
#include <QFile>

#include "dispatch/Dispatcher.h"
#include "protocol/Envelope.h"
#include "protocol/commands/Commands.h"
#include "session/Session.h"

namespace tarnix::test {

// Defined here, where Session is a complete type, so unique_ptr<Session> can be destroyed.
CoreFixture::CoreFixture() = default;
CoreFixture::~CoreFixture() = default;

void CoreFixture::SetUp() { ASSERT_TRUE(dir.isValid()); }

// Stop destroys the client before the connection it uses, while the fixture's other members are
// still alive.
void CoreFixture::TearDown() { Stop(); }

// Parent directories are created first, so a path such as Data/Lang/english.txt works in an empty
// folder.
void CoreFixture::WriteFile(const QString& relative, const std::string& bytes) const {
    QDir().mkpath(QFileInfo(Path(relative)).path());
    QFile f(Path(relative));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// A missing or unreadable file reads as empty, the same as an empty file.
std::string CoreFixture::ReadFile(const QString& relative) const {
    QFile f(Path(relative));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll().toStdString();
}

void CoreFixture::PrepareFolder(quint16 serverPort) {
    // Lines: host name, address, the chat port given, then 6001 in the place where LiveClientTest
    // writes the file port.
    WriteFile(QStringLiteral("Data/addr.dat"),
              "localhost\r\n127.0.0.1\r\n" + std::to_string(serverPort) + "\r\n6001\r\n");
    QFile lang(QStringLiteral(TARNIX_TEST_LANGUAGE_FILE));
    ASSERT_TRUE(lang.open(QIODevice::ReadOnly));
    WriteFile(QStringLiteral("Data/Lang/english.txt"), lang.readAll().toStdString());
}

// Each Start makes a new in-memory connection and resets taken_, so TakeSent counts only what this
// client sent.
void CoreFixture::Start() {
    conn = std::make_unique<MemoryConnection>();
    TDMServices services;
    services.programDir = dir.path() + QLatin1Char('/');
    services.connection = conn.get();
    services.dialogs = &dialogs;
    services.sound = &sound;
    dm = &StartClient(services);
    // The adapter address depends on the machine; the logon needs one.
    if (dm->Settings.MacText.empty()) dm->Settings.MacText = "0A1B2C3D4E5F";
    taken_ = 0;
}

// Only the handler families that need no windows are registered; ClientFixture replaces this with
// the whole client.
TDM& CoreFixture::StartClient(const TDMServices& services) {
    core_ = std::make_unique<Session>(services);
    for (auto family :
         {&RegisterLogonHandlers, &RegisterKeepAliveHandlers, &RegisterPresenceHandlers,
          &RegisterContactHandlers, &RegisterTickerHandlers})
        family(core_->Handlers());
    return core_->Dm();
}

void CoreFixture::StopClient() { core_.reset(); }

void CoreFixture::Stop() {
    // The client goes before conn, because services.connection points into it.
    StopClient();
    conn.reset();
    dm = nullptr;
}

void CoreFixture::ServerSays(const std::string& commandText) {
    // The command is wrapped with the session's own envelope settings. Deliver gets the frame
    // without its first FrameHeaderSize bytes.
    const std::string frame = WrapEnvelope(commandText, dm->Settings.Envelope);
    conn->Deliver(frame.substr(FrameHeaderSize));
}

cmd::RLogin SampleLogonReply(const std::string& nick, const std::string& restrictions) {
    return cmd::RLogin{.result = "OK",
                       .nickname = nick,
                       .password = "secret1",
                       .country = "840",
                       .type = "0",
                       .age = "30",
                       .restrictions = restrictions,
                       .color = "255",
                       .voicePort = "7001",
                       .videoPort = "7002",
                       .paintAllowed = "1",
                       .echoAllowed = "0",
                       .userId = "1001",
                       .voiceHost = "voice.host",
                       .videoHost = "video.host"};
}

void CoreFixture::LogOn(const std::string& nick, const std::string& restrictions) {
    // The connect is finished only when the connection is not already active.
    if (!conn->Active()) conn->FinishConnect();
    ServerSays(cmd::Encode(SampleLogonReply(nick, restrictions)));
}

std::vector<Command> CoreFixture::TakeSent() {
    std::vector<Command> out;
    const std::vector<std::string> texts = conn->SentTexts();
    // taken_ marks the sent texts already returned. With 3 texts and taken_ at 1, texts 1 and 2
    // are split, and taken_ becomes 3.
    for (std::size_t i = taken_; i < texts.size(); ++i) {
        std::string text = texts[i];
        Command c;
        while (SplitCommand(text, c)) out.push_back(c);
    }
    taken_ = texts.size();
    return out;
}

}  // namespace tarnix::test
