// SPDX-License-Identifier: MIT
// Banners: the server's next banner for a room window (Banner).
#include <QString>

#include "dispatch/Dispatcher.h"
#include "session/Session.h"

namespace tarnix {
namespace {

// The window is the one that asked: the name it sent in GetBanner comes back.
void OnBanner(Session& s, const cmd::Banner& c) {
    const QString window = QString::fromStdString(c.window);
    if (!s.Rooms().RoomWindowExists(window)) return;
    s.Banners().PresentBanner(window, c);
}

}  // namespace

void RegisterBannerHandlers(Dispatcher& d) { d.Register<&OnBanner>(); }

}  // namespace tarnix
