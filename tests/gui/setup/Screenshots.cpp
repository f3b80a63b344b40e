// SPDX-License-Identifier: MIT
// Draws the setup window's pages, each kind of the skin editor's panels and the favorites in
// two looks into PNG files, for the documentation: tarnix_setup_screenshots OUTPUT_FOLDER.
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <cstdio>

#include "client/Data.h"
#include "history/Favorites.h"
#include "history/FavoritesFiles.h"
#include "setup/Setup.h"
#include "storage/TableFile.h"
#include "support/ScreenshotSession.h"
#include "theme/Skin.h"

using namespace tarnix;
using tarnix::test::Save;
using tarnix::test::Shot;

namespace {

// A made-up web page as a browser would show it, for the thumbnails.
QImage Page(const QColor& banner, const QString& title) {
    // Draws an 800x600 mock page: a 110-pixel banner holding the title, nine grey text bars, and a
    // lighter sidebar on the right.
    QImage img(800, 600, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.fillRect(0, 0, 800, 110, banner);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(48);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(30, 0, 740, 110), Qt::AlignVCenter, title);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 9; ++i) {
        p.setBrush(QColor(200, 200, 200));
        // The bar widths cycle through 460, 380 and 300 pixels, since (i % 3) * 80 is subtracted
        // from 460. Each bar sits 45 pixels below the one before.
        p.drawRect(40, 150 + i * 45, 460 - (i % 3) * 80, 18);
    }
    p.setBrush(banner.lighter(150));
    p.drawRect(540, 150, 220, 380);
    return img;
}

// Writes the favorites folder tree, where tabs mark nesting so Projects sits under Work, and four
// bookmarks. Only the first two name a thumbnail, and those are written as 200x150 JPEGs under
// Favorites/Images.
void PrepareFavorites(const QString& root) {
    QDir().mkpath(root + "Favorites/Images");
    test::WriteFile(root + "Favorites/tree.dat",
                    "Favorites\r\n\tNews\r\n\tWork\r\n\t\tProjects\r\n\tMusic\r\n");
    MemTable table(FavoritesFields());
    table.AppendValues(
        {"Example Daily", "https://news.example.com/", "Added: 12/1/26", "1.jpg", "Favorites"});
    table.AppendValues(
        {"Weather", "https://weather.example.org/", "Added: 12/3/26", "2.jpg", "Favorites"});
    table.AppendValues({"Recipes", "http://food.example.net/", "Sunday dinner", "", "Favorites"});
    table.AppendValues({"Tracker", "https://work.example.com/", "", "", "Work"});
    SaveTableFile(table, (root + "Favorites/base.dat").toStdString());
    Page(QColor(30, 90, 170), "Example Daily")
        .scaled(200, 150, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .save(root + "Favorites/Images/1.jpg", "JPG");
    Page(QColor(230, 140, 20), "Weather")
        .scaled(200, 150, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .save(root + "Favorites/Images/2.jpg", "JPG");
}

// Returns the bytes of a 64x64 BMP file holding a gradient, the form the theme's backgroundBmp
// takes.
std::string Background() {
    QImage img(64, 64, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 64, 64);
    g.setColorAt(0, QColor(255, 250, 220));
    g.setColorAt(1, QColor(200, 225, 250));
    p.fillRect(img.rect(), g);
    p.setPen(QColor(180, 200, 230));
    // Lines from (i,0) to (0,i), one every 8 pixels, stripe the top-left triangle diagonally.
    for (int i = 0; i < 64; i += 8) p.drawLine(i, 0, 0, i);
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "BMP");
    return bytes.toStdString();
}

}  // namespace

// Exits with 2 when StartScreenshots gives no folder, 1 when any PNG failed to save, and 0
// otherwise.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const std::optional<QString> folder = test::StartScreenshots(argc, argv);
    if (!folder) return 2;
    const QString out = *folder;

    test::ScreenshotSession client;
    TDM& dm = client.Dm();
    PrepareFavorites(client.Root());
    // These one-line files give the setup's language list more names to show.
    test::WriteFile(client.Root() + "Data/Lang/deutsch.txt", "x\r\n");
    test::WriteFile(client.Root() + "Data/Lang/francais.txt", "x\r\n");
    dm.Tables.ActionTable.AppendValues({"bob", "/home/alice/sounds/bob.wav", "1"});
    dm.Tables.ActionTable.AppendValues({"carmen", "/home/alice/sounds/bell.wav", "0"});

    struct LookShot {
        int code;
        const char* name;
    };
    // Each look pairs a main style code with the suffix used in the output file names.
    const LookShot looks[] = {{1, "winxp"}, {3, "deepblue"}};
    const Theme original = dm.Settings.CurrentTheme;
    bool ok = true;
    for (const LookShot& look : looks) {
        // Putting the saved theme back before each look keeps one look's edits out of the next.
        dm.Settings.CurrentTheme = original;
        ApplyMainStyle(dm.Settings.CurrentTheme, look.code);
        dm.ApplyThemeEverywhere();
        const QString suffix = QStringLiteral("-") + look.name + QStringLiteral(".png");

        ShowSetup(dm);
        const char* pages[] = {"hotkey", "language", "action", "voice"};
        // Page index i matches pages[i], and 4 is the length of that array.
        for (int i = 0; i < 4; ++i) {
            SetupForm->Pages->setCurrentIndex(i);
            ok &= Save(Shot(SetupForm, 20), out + "/setup-" + pages[i] + suffix);
        }
        SetupForm->close();
        // A closed window is only deleted when deferred deletes run, so flushing here removes it
        // before the next window opens.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        ShowSkinEditor(dm);
        // The background is set only while the skin editor is open and cleared before it closes,
        // so only the skin shots show it.
        dm.Settings.CurrentTheme.backgroundBmp = Background();
        const struct {
            int node;
            const char* name;
        } panels[] = {{0, "style"}, {7, "color"}, {4, "size"}, {6, "picture"}};
        for (const auto& panel : panels) {
            SkinForm->SelectNode(panel.node);
            ok &= Save(Shot(SkinForm, 20), out + "/skin-" + panel.name + suffix);
        }
        dm.Settings.CurrentTheme.backgroundBmp.clear();
        SkinForm->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        ShowFavorites(dm);
        // Selecting the first row and showing it fills the detail area with the first bookmark.
        FavoritesForm->Grid->setCurrentIndex(FavoritesForm->Grid->model()->index(0, 0));
        FavoritesForm->ShowCurrentBookmark();
        ok &= Save(Shot(FavoritesForm, 20), out + "/favorites" + suffix);
        // The capture source returns a fixed page and title, so Capture gives the same picture on
        // every run.
        TFavoritesForm::SetCaptureSource([] {
            return WindowShot{Page(QColor(40, 150, 90), "Garden Club"), "Garden Club - Home"};
        });
        FavoritesForm->Capture();
        FavoritesForm->UrlEdit->setText("https://garden.example.org/");
        ok &= Save(Shot(FavoritesForm, 20), out + "/favorites-add" + suffix);
        FavoritesForm->hide();
        // The favorites form is hidden and deleted, so the next look opens a new one.
        FavoritesForm->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return ok ? 0 : 1;
}
