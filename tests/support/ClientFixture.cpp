// SPDX-License-Identifier: MIT
#include "support/ClientFixture.h"

namespace tarnix::test {

TDM& ClientFixture::StartClient(const TDMServices& services) {
    session = std::make_unique<ClientSession>(services, std::make_unique<RecordingHotkey>(&hotkeys),
                                              /*trayIcon=*/false);
    return session->Dm();
}

}  // namespace tarnix::test
