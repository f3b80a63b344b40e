// SPDX-License-Identifier: MIT
#include "session/Features.h"

#include "admin/AdminWindows.h"
#include "contacts/Main.h"
#include "dispatch/Dispatcher.h"
#include "history/Favorites.h"
#include "history/History.h"
#include "messages/Msg.h"
#include "rooms/Chat.h"
#include "rooms/RoomWindows.h"
#include "setup/Setup.h"
#include "theme/Skin.h"

namespace tarnix {

void InstallFeatures(TDM& dm, Dispatcher& dispatcher, MainFormHooks& hooks, RoomWindows& rooms) {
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
    // Rooms: the directory, the room windows and their text chat.
    RegisterRoomHandlers(dispatcher);
    // Floor control and moderation in the room windows.
    RegisterFloorHandlers(dispatcher);
    RegisterModerationHandlers(dispatcher);
    // Who publishes video in the room windows, and the video windows.
    RegisterVideoHandlers(dispatcher);
    hooks.showGroups = [&rooms] { rooms.ShowGroups(); };
    hooks.showCreateRoom = [&rooms] { rooms.ShowCreateRoom(); };
    hooks.showJoinRoom = [&rooms] { rooms.ShowJoinRoom(); };
    hooks.invite = [&rooms](const QString& nickname) { rooms.Invite(nickname); };
    // Banners above the room windows' text.
    RegisterBannerHandlers(dispatcher);
    // Administration: the "Admins Pack" window, from the contact list and the room menu's "Ban".
    RegisterAdminHandlers(dispatcher);
    hooks.showAdmin = [&dm] { ShowAdmin(dm); };
    SetRoomBanHook([&dm](const std::string& nickname) { ShowAdminForBan(dm, nickname); });
    // Setup: the microphone hotkey, the language and the sound actions.
    hooks.showSetup = [&dm] { ShowSetup(dm); };
    // The skin editor.
    hooks.showSkinEditor = [&dm] { ShowSkinEditor(dm); };
    // Favorites, and Ctrl+F12's capture into them.
    hooks.showFavorites = [&dm] { ShowFavorites(dm); };
    hooks.showFavoritesAddPage = [&dm] { ShowFavoritesAddPage(dm); };
    // User details and photo.
    RegisterDetailsHandlers(dispatcher);
    // History: Services / "History" shows the window and refreshes its list; a user's
    // "History" shows it and asks for that user's history.
    RegisterHistoryHandlers(dispatcher);
    hooks.showHistory = [&dm] { ShowHistoryForm(dm)->Refresh(); };
    hooks.showUserHistory = [&dm](const QString& nickname, const QString& userId) {
        ShowHistoryForm(dm)->GetFor(nickname, userId);
    };
}

}  // namespace tarnix
