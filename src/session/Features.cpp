// SPDX-License-Identifier: MIT
#include "session/Features.h"

#include "contacts/Main.h"
#include "dispatch/Dispatcher.h"
#include "messages/Msg.h"

namespace tarnix {

void InstallFeatures(TDM& dm, Dispatcher& dispatcher, MainFormHooks& hooks) {
    // Logon, keep-alive and the server's technical messages.
    RegisterLogonHandlers(dispatcher);
    RegisterKeepAliveHandlers(dispatcher);
    // Contact list: presence, the own list, the ticker, finding users.
    RegisterPresenceHandlers(dispatcher);
    RegisterContactHandlers(dispatcher);
    RegisterTickerHandlers(dispatcher);
    RegisterFindHandlers(dispatcher);
    // Private messages and file offers; "Send Message" opens the message window.
    RegisterMessageHandlers(dispatcher);
    hooks.openMessageWindow = [&dm](const QString& nickname, const QString& userId, bool online) {
        OpenMessageWindow(dm, nickname, userId, online);
    };
}

}  // namespace tarnix
