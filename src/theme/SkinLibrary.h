// SPDX-License-Identifier: MIT
// The shared look of all themed controls: the current theme record, the title and buttons
// looks with their colours, the font, and the look bitmaps loaded from Data/Looks/ (drawn
// in-process when a file is missing). The theme is not copied: the library shows the record
// it is given (the data module's). One instance for the program. UI thread only.
#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QString>

#include "theme/LookPainter.h"
#include "theme/Theme.h"

class QMenu;
class QWidget;

namespace tarnix {

QColor ToQColor(WinColor color);
WinColor FromQColor(const QColor& color);

class SkinLibrary {
public:
    static SkinLibrary& Instance();

    // Folder of the look bitmaps (with or without trailing '/'). Default: Data/Looks/ beside
    // the program.
    void SetLooksFolder(const QString& folder);
    QString LooksFolder() const { return looksFolder_; }

    // The theme to show (button colour and look, title colour and look, ...); it must
    // outlive its use here. Null: the default theme.
    void UseTheme(const Theme* theme) { theme_ = theme ? theme : &defaultTheme_; }
    const Theme& CurrentTheme() const { return *theme_; }
    void SetFontName(const QString& name);
    QString FontName() const { return fontName_; }
    // Font of frame captions and menus: the skin font name, size 8.
    QFont FrameFont() const;

    Look TitleLook() const { return LookFromCode(theme_->titleStyle); }
    Look ButtonsLook() const { return LookFromCode(theme_->buttonsStyle); }
    Look MainMenuLook() const { return LookFromCode(theme_->mainMenuStyle); }
    Look PopupMenuLook() const { return LookFromCode(theme_->popupMenuStyle); }
    QColor TitleColor() const { return ToQColor(theme_->borderColor); }
    QColor ButtonColor() const { return ToQColor(theme_->buttonsColor); }

    // The bitmap of a resource name ("WINXP_TITLE_LEFT"); null image when the name is unknown.
    QImage Bitmap(const QString& name);
    // The bitmap with its relief tinted by color (title bars, buttons).
    QPixmap Tinted(const QString& name, const QColor& color);
    QPixmap Plain(const QString& name);

    // Gives a popup menu the popup look's colours.
    void StyleMenu(QMenu* menu) const;
    // Edit boxes and lists: Edits color, Edits border color, font.
    void StyleEdit(QWidget* edit) const;
    // Grids and trees: Edits color with Edits border color, header on the Form color in the
    // Label color, the popup look's selection.
    void StyleGrid(QWidget* grid) const;

private:
    SkinLibrary();
    void WatchApplication();

    const Theme defaultTheme_ = DefaultTheme();
    const Theme* theme_ = &defaultTheme_;
    QString fontName_ = QStringLiteral("Tahoma");
    QString looksFolder_;
    QHash<QString, QImage> images_;
    QHash<QString, QPixmap> pixmaps_;
    bool watching_ = false;
};

}  // namespace tarnix
