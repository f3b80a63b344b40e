// SPDX-License-Identifier: MIT
#include "platform/QtDialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace tarnix {
namespace {

// Box texts often carry what peers wrote (server messages, nicknames): shown as written,
// never taken for markup, which QMessageBox would otherwise guess at.
int Box(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
    // exec() runs a nested event loop until the box closes and returns the StandardButton that
    // closed it.
    QMessageBox box(icon, title, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(defaultButton);
    return box.exec();
}

}  // namespace

void QtDialogs::Information(const QString& text) {
    Box(parent_, QMessageBox::Information, QStringLiteral("TarnixChat"), text, QMessageBox::Ok,
        QMessageBox::Ok);
}

void QtDialogs::Error(const QString& text) {
    Box(parent_, QMessageBox::Critical, QStringLiteral("Error"), text, QMessageBox::Ok,
        QMessageBox::Ok);
}

// No is the default button, so Enter without a choice declines; any result other than Yes gives
// false.
bool QtDialogs::Confirm(const QString& text) {
    return Box(parent_, QMessageBox::Question, QStringLiteral("Confirm"), text,
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

QString QtDialogs::OpenFile(const QString& title, const QString& filter) {
    // An empty start directory leaves the starting folder to Qt.
    return QFileDialog::getOpenFileName(parent_, title, QString(), filter);
}

QString QtDialogs::SaveFile(const QString& title, const QString& filter) {
    return QFileDialog::getSaveFileName(parent_, title, QString(), filter);
}

QString QtDialogs::SaveFileAs(const QString& title, const QString& filter,
                              const QString& proposedPath) {
    return QFileDialog::getSaveFileName(parent_, title, proposedPath, filter);
}

QString QtDialogs::OpenFileIn(const QString& title, const QString& filter, const QString& folder) {
    return QFileDialog::getOpenFileName(parent_, title, folder, filter);
}

namespace {
// Windows colour values keep red in the low byte. Example: 0x000080FF gives red 255, green 128,
// blue 0.
QColor FromWin(quint32 c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
quint32 ToWin(const QColor& c) {
    return static_cast<quint32>(c.red()) | static_cast<quint32>(c.green()) << 8 |
           static_cast<quint32>(c.blue()) << 16;
}
}  // namespace

bool QtDialogs::ChooseColor(quint32& color, QList<quint32>& customColors) {
    // Only as many custom colours as the dialog has slots are loaded; any further entries are
    // ignored.
    for (int i = 0; i < customColors.size() && i < QColorDialog::customCount(); ++i)
        QColorDialog::setCustomColor(i, FromWin(customColors[i]));
    const QColor chosen = QColorDialog::getColor(FromWin(color), parent_);
    // The list is rebuilt even when the dialog is cancelled, so it always comes back with
    // customCount() entries and keeps edits made to the custom slots.
    customColors.clear();
    for (int i = 0; i < QColorDialog::customCount(); ++i)
        customColors << ToWin(QColorDialog::customColor(i));
    // getColor returns an invalid colour on cancel, and color is then left unchanged.
    if (!chosen.isValid()) return false;
    color = ToWin(chosen);
    return true;
}

}  // namespace tarnix
