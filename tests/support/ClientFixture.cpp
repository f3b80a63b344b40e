// SPDX-License-Identifier: MIT
#include "support/ClientFixture.h"

#include "protocol/commands/Commands.h"
#include "rooms/Chat.h"
#include "rooms/RoomWindows.h"

namespace tarnix::test {

TDM& ClientFixture::StartClient(const TDMServices& services) {
    session = std::make_unique<ClientSession>(services, std::make_unique<RecordingHotkey>(&hotkeys),
                                              /*trayIcon=*/false);
    RoomVoice().devices = &audio;
    RoomVoice().newConnection = [this] {
        auto connection = std::make_unique<MemoryMediaConnection>();
        voiceConnections.emplace_back(connection.get());
        return connection;
    };
    // The video relay's twin too, never connected unless a test says so: a real attempt
    // would fail some time later and clear the viewer slots under the test.
    TChatForm::SetVideoConnectionFactory(
        [] { return std::make_unique<MemoryMediaConnection>(kMaxMediaPayload); });
    return session->Dm();
}

MemoryMediaConnection* ClientFixture::ConnectVoice(TChatForm* form) {
    auto* connection = form ? qobject_cast<MemoryMediaConnection*>(form->DSClient) : nullptr;
    if (connection) connection->FinishConnect();
    return connection;
}

TChatForm* ClientFixture::ServerLetsIn(const std::string& room, const std::string& group,
                                       const std::string& owner) {
    ServerSays(cmd::Encode(cmd::RJoinRoom{.room = room,
                                          .owner = owner,
                                          .group = group,
                                          .type = dm->Own.OwnType,
                                          .restrictions = "0000",
                                          .color = "0",
                                          .userId = "1001"}));
    return CurrentChatForm(*dm);
}

}  // namespace tarnix::test
