// SPDX-License-Identifier: MIT
// Screenshots of the details window (both panels), the photo editor and the history window,
// each in the default look and in MacOS.
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>

#include "client/Data.h"
#include "contacts/Info.h"
#include "contacts/PhotoEdit.h"
#include "history/History.h"
#include "support/ScreenshotSession.h"
#include "theme/SkinLibrary.h"

namespace tarnix {

namespace {

// A made-up portrait: sky, a sun, a hill.
QImage Landscape(int w, int h) {
    // QImage leaves fresh pixels uninitialised. The sky gradient fills the whole rect before
    // anything else is drawn, so no stray data shows.
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(90, 150, 230));
    sky.setColorAt(1, QColor(220, 235, 250));
    p.fillRect(image.rect(), sky);
    p.setBrush(QColor(250, 200, 60));
    p.setPen(Qt::NoPen);
    // The sun sits two-thirds across and one-third down with radius h/8. For 480x360 that is
    // centre (320, 120) and radius 45.
    p.drawEllipse(QPoint(w * 2 / 3, h / 3), h / 8, h / 8);
    p.setBrush(QColor(70, 140, 60));
    // The hill's centre lies below the bottom edge, so only its top arc shows. For 480x360 the
    // centre is (160, 450) with radii 320 by 180, reaching up to y = 270.
    p.drawEllipse(QPoint(w / 3, h + h / 4), w * 2 / 3, h / 2);
    return image;
}

}  // namespace

// Builds each look's screenshots in turn and returns false if any Save failed, since ok is and-ed
// with every result.
bool DetailsAndHistoryShots(TDM& dm, const QString& out) {
    using test::Save;
    using test::Shot;
    bool ok = true;
    const QString picture = dm.DataPath(QStringLiteral("Data/Temp/landscape.bmp"));
    // The picture is written to a file because the photo editor loads from a path.
    Landscape(480, 360).save(picture, "BMP");
    const Theme original = dm.Settings.CurrentTheme;
    const struct {
        int code;
        const char* file;
    } looks[] = {{1, "winxp"}, {2, "macos"}};
    for (const auto& l : looks) {
        // Each look starts from the same saved theme before its style code is applied, so the
        // second look does not build on the first.
        dm.Settings.CurrentTheme = original;
        ApplyMainStyle(dm.Settings.CurrentTheme, l.code);
        dm.ApplyThemeEverywhere();
        const QString suffix = QStringLiteral("-") + QLatin1String(l.file) + QStringLiteral(".png");

        auto* info = new TInfoForm(dm);
        info->Fill({.nickname = QStringLiteral("carmen"),
                    .countryCode = QStringLiteral("840"),
                    .gender = QStringLiteral("Female"),
                    .age = QStringLiteral("27"),
                    .password = {}});
        info->ShowPhoto(Landscape(128, 128));
        info->show();
        ok &= Save(Shot(info, 50), out + QStringLiteral("/details-view") + suffix);
        // The second fill is the viewer's own editable record with a password, so the edit panel
        // is captured in place of the view panel.
        info->Fill({.nickname = QStringLiteral("alice"),
                    .countryCode = QStringLiteral("840"),
                    .gender = QStringLiteral("Male"),
                    .age = QStringLiteral("30"),
                    .password = QStringLiteral("secret1"),
                    .editable = true,
                    .own = true});
        info->ShowPhoto(Landscape(128, 128));
        ok &= Save(Shot(info, 50), out + QStringLiteral("/details-edit") + suffix);

        TPhotoForm* photo = ShowPhotoForm(dm);
        photo->LoadFile(picture);
        // Moves the crop frame off its centred start, so the shot shows the frame over the
        // picture.
        photo->MoveFrameBy(QPoint(40, -30));
        ok &= Save(Shot(photo, 50), out + QStringLiteral("/photo-editor") + suffix);
        photo->close();
        info->close();

        THistoryForm* history = ShowHistoryForm(dm);
        history->AddPartner(QStringLiteral("7"), QStringLiteral("bob"));
        history->AddPartner(QStringLiteral("9"), QStringLiteral("carmen"));
        history->ShowHistory(
            QStringLiteral("7"), QStringLiteral("bob"),
            "<font size=\"3\" color=\"#000080\"><b>alice (2026-12-01 09:05)</b></font>: "
            "<font size=\"2\" color=\"#000000\">Morning! Tea at ten?</font><br>\r\n"
            "<font size=\"3\" color=\"#800000\"><b>bob (2026-12-01 09:07)</b></font>: "
            "<b><font size=\"2\" color=\"#FF0000\">Green tea, please.</font></b><br>\r\n"
            "<font size=\"3\" color=\"#000080\"><b>alice (2026-12-01 09:08)</b></font>: "
            "<font size=\"2\" color=\"#000000\">See you then.</font><br>");
        history->SearchBox()->setText(QStringLiteral("tea"));
        // The title height is added so the area under the title stays 420 high whatever each
        // look's title bar measures.
        history->resize(520, 420 + history->TitleHeight());
        ok &= Save(Shot(history, 50), out + QStringLiteral("/history") + suffix);
        history->close();
        // Lets the closed windows finish closing before the next look reapplies the theme.
        QApplication::processEvents();
    }
    // Put back once all looks are done, so the caller's theme is as it was.
    dm.Settings.CurrentTheme = original;
    dm.ApplyThemeEverywhere();
    return ok;
}

}  // namespace tarnix
