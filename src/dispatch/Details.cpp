// SPDX-License-Identifier: MIT
// User details and photo for the details window: RGetInfo opens it, RGetPhoto fills in the
// photo of the user it shows.
#include <QDir>
#include <QFile>

#include "client/Data.h"
#include "dispatch/Dispatcher.h"
#include "session/Session.h"
#include "storage/Jpeg.h"

namespace tarnix {
namespace {

// A peer's photo is checked by its header before anything is decoded: a small file may
// promise a picture of gigabytes.
constexpr int kMaxPeerPhotoSide = 4096;

void OnRGetInfo(Session& s, const cmd::RGetInfo& c) {
    TDM& dm = s.Dm();
    InfoDetails d;
    d.nickname = dm.ToDisplay(c.nickname);
    d.countryCode = dm.ToDisplay(c.country);
    d.gender = GenderText(c.sex);
    d.age = dm.ToDisplay(c.age);
    const bool administrator = dm.Own.OwnType == "3";
    d.own = c.nickname == dm.Own.OwnName;
    d.editable = d.own || administrator;
    d.nicknameEnabled = administrator;
    // Only the own password belongs in the box: an administrator editing another user
    // leaves it empty, which keeps that user's password.
    if (d.own) d.password = dm.ToDisplay(dm.Own.OwnPassword);
    s.Info().ShowInfo(d);
}

void OnRGetPhoto(Session& s, const cmd::RGetPhoto& c) {
    if (c.photo.empty()) return;
    TDM& dm = s.Dm();
    if (!s.Info().ShowsUser(dm.ToDisplay(c.nickname))) return;
    const std::string jpeg = UnescapeBinaryField(c.photo);
    const std::optional<PictureSize> size = JpegHeaderSize(jpeg);
    if (!size || size->width > kMaxPeerPhotoSide || size->height > kMaxPeerPhotoSide) return;
    QDir().mkpath(dm.DataPath(QStringLiteral("Data/Temp")));
    QFile file(dm.DataPath(QStringLiteral("Data/Temp/1.jpg")));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(jpeg.data(), static_cast<qint64>(jpeg.size()));
    s.Info().ShowPhoto(jpeg);
}

}  // namespace

void RegisterDetailsHandlers(Dispatcher& d) {
    d.Register<&OnRGetInfo>();
    d.Register<&OnRGetPhoto>();
}

}  // namespace tarnix
