// SPDX-License-Identifier: MIT
#include "theme/SkinLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QWidget>

namespace tarnix {

// WinColor keeps red in its low byte, so each channel is unpacked separately and the result is
// always opaque; for example kNavy (0x800000) becomes QColor(0, 0, 128).
QColor ToQColor(WinColor color) { return QColor(RedOf(color), GreenOf(color), BlueOf(color)); }

// This is the inverse of ToQColor, and alpha is dropped. QColor reports each channel as 0..255, so
// the narrowing casts lose nothing; QColor(165, 227, 231) gives RgbColor(165, 227, 231).
WinColor FromQColor(const QColor& color) {
    return RgbColor(static_cast<std::uint8_t>(color.red()),
                    static_cast<std::uint8_t>(color.green()),
                    static_cast<std::uint8_t>(color.blue()));
}

// The function-local static is built on first use and lives until program exit, past the
// QCoreApplication, which is why WatchApplication drops the pixmaps at application teardown.
SkinLibrary& SkinLibrary::Instance() {
    static SkinLibrary lib;
    return lib;
}

SkinLibrary::SkinLibrary() {
    // Without an application object there is no program folder to ask for, so looksFolder_ stays
    // empty and Bitmap paints every resource instead of reading disk.
    if (QCoreApplication::instance()) {
        looksFolder_ = QCoreApplication::applicationDirPath() + QStringLiteral("/Data/Looks/");
    }
}

void SkinLibrary::SetLooksFolder(const QString& folder) {
    looksFolder_ = folder;
    // A trailing slash is added so Bitmap can simply append the name: "/opt/looks" becomes
    // "/opt/looks/". An empty folder stays empty and means "paint everything".
    if (!looksFolder_.isEmpty() && !looksFolder_.endsWith(QLatin1Char('/'))) {
        looksFolder_ += QLatin1Char('/');
    }
    // Both caches are cleared, because entries loaded from the previous folder would otherwise go
    // on being served.
    images_.clear();
    pixmaps_.clear();
}

void SkinLibrary::SetFontName(const QString& name) {
    // An empty name is ignored, so the previous font name (initially "Tahoma") stays in use.
    if (!name.isEmpty()) fontName_ = name;
}

QFont SkinLibrary::FrameFont() const {
    QFont f(fontName_);
    f.setPointSize(8);
    return f;
}

// Results are cached per name, null images included, so an unknown name is not looked up again on
// every paint. "<folder><name>.png" wins when it exists and loads; otherwise PaintLookResource
// supplies the image.
QImage SkinLibrary::Bitmap(const QString& name) {
    auto it = images_.constFind(name);
    if (it != images_.cend()) return it.value();
    QImage img;
    const QString file = looksFolder_ + name + QStringLiteral(".png");
    if (!looksFolder_.isEmpty() && QFile::exists(file)) img.load(file);
    // A program folder without the generated files still gets a complete frame.
    if (img.isNull()) img = PaintLookResource(name);
    images_.insert(name, img);
    return img;
}

// Connects at most once per application object. The lambda resets watching_, so an application
// object created later gets its own connection.
void SkinLibrary::WatchApplication() {
    // Pixmaps must not outlive the application object; this instance is static and would.
    if (watching_ || !QCoreApplication::instance()) return;
    watching_ = true;
    QObject::connect(QCoreApplication::instance(), &QObject::destroyed, [this] {
        pixmaps_.clear();
        images_.clear();
        watching_ = false;
    });
}

// The cache key joins the name and the colour's "#rrggbb", for example
// "WINXP_BUTTON_NORMAL#a5e3e7", so each tint of a bitmap is kept separately. Alpha is not part of
// the key.
QPixmap SkinLibrary::Tinted(const QString& name, const QColor& color) {
    WatchApplication();
    const QString key = name + QLatin1Char('#') + color.name();
    auto it = pixmaps_.constFind(key);
    if (it != pixmaps_.cend()) return it.value();
    const QImage img = Bitmap(name);
    // A null bitmap gives a null pixmap, which is cached like any other result.
    QPixmap pm = img.isNull() ? QPixmap() : QPixmap::fromImage(TintRelief(img, color));
    pixmaps_.insert(key, pm);
    return pm;
}

// Uses the bare resource name as the key in the same hash that Tinted fills, where keys carry a
// '#' and a colour.
QPixmap SkinLibrary::Plain(const QString& name) {
    WatchApplication();
    auto it = pixmaps_.constFind(name);
    if (it != pixmaps_.cend()) return it.value();
    const QImage img = Bitmap(name);
    QPixmap pm = img.isNull() ? QPixmap() : QPixmap::fromImage(img);
    pixmaps_.insert(name, pm);
    return pm;
}

void SkinLibrary::StyleMenu(QMenu* menu) const {
    if (!menu) return;
    // Selection colours come from the popup look's metrics. The menu border and separators use the
    // form colour darkened by a factor of 1.5.
    const LookMetrics m = MetricsOf(PopupMenuLook());
    const QColor form = ToQColor(theme_->formColor);
    menu->setStyleSheet(
        QStringLiteral("QMenu { background: %1; color: %2; border: 1px solid %3; padding: 2px; "
                       "font-family: '%7'; }"
                       "QMenu::item { padding: 4px 22px 4px 20px; border: 1px solid transparent; }"
                       "QMenu::item:selected { background: %4; color: %5; border: 1px solid %6; }"
                       "QMenu::item:disabled { color: %2; font-weight: bold; }"
                       "QMenu::separator { height: 1px; background: %3; margin: 3px 6px; }")
            .arg(m.popupBack.name(), m.popupText.name(), form.darker(150).name(),
                 m.selectFill.name(), m.selectText.name(), m.selectFrame.name(), fontName_));
}

// The widget's own class name is the selector, so the rule styles that widget (and subclasses)
// without reaching child widgets of other classes.
void SkinLibrary::StyleEdit(QWidget* edit) const {
    if (!edit) return;
    const QString cls = QString::fromLatin1(edit->metaObject()->className());
    edit->setStyleSheet(QStringLiteral("%1 { background: %2; color: black; border: 1px solid %3; "
                                       "border-radius: 2px; padding: 1px 3px; }")
                            .arg(cls, ToQColor(theme_->editsColor).name(),
                                 ToQColor(theme_->editsBorderColor).name()));
}

void SkinLibrary::StyleGrid(QWidget* grid) const {
    if (!grid) return;
    // theme_ is never null, because UseTheme falls back to defaultTheme_.
    const Theme& t = *theme_;
    const LookMetrics m = MetricsOf(PopupMenuLook());
    const QString cls = QString::fromLatin1(grid->metaObject()->className());
    // Grid lines use the form colour darkened by a factor of 1.25. Header sections sit on the
    // plain form colour with the label colour as text.
    grid->setStyleSheet(
        QStringLiteral("%1 { background: %2; color: black; border: 1px solid %3; "
                       "gridline-color: %4; selection-background-color: %5; "
                       "selection-color: %6; }"
                       "QHeaderView::section { background: %7; color: %8; border: 0; "
                       "border-right: 1px solid %4; border-bottom: 1px solid %4; "
                       "padding: 2px 4px; }")
            .arg(cls, ToQColor(t.editsColor).name(), ToQColor(t.editsBorderColor).name(),
                 ToQColor(t.formColor).darker(125).name(), m.selectFill.name(), m.selectText.name(),
                 ToQColor(t.formColor).name(), ToQColor(t.labelColor).name()));
}

}  // namespace tarnix
