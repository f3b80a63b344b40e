// SPDX-License-Identifier: MIT
#include "support/ClientFixture.h"

#include "protocol/commands/Commands.h"
#include "rooms/RoomWindows.h"

namespace tarnix::test {

TDM& ClientFixture::StartClient(const TDMServices& services) {
    session = std::make_unique<ClientSession>(services, std::make_unique<RecordingHotkey>(&hotkeys),
                                              /*trayIcon=*/false);
    return session->Dm();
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
