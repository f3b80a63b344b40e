// SPDX-License-Identifier: MIT
#include "platform/QtDialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace tarnix {

void QtDialogs::Information(const QString& text) {
    QMessageBox::information(parent_, QStringLiteral("TarnixChat"), text);
}

void QtDialogs::Error(const QString& text) {
    QMessageBox::critical(parent_, QStringLiteral("Error"), text);
}

bool QtDialogs::Confirm(const QString& text) {
    return QMessageBox::question(parent_, QStringLiteral("Confirm"), text,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

QString QtDialogs::OpenFile(const QString& title, const QString& filter) {
    return QFileDialog::getOpenFileName(parent_, title, QString(), filter);
}

QString QtDialogs::SaveFile(const QString& title, const QString& filter) {
    return QFileDialog::getSaveFileName(parent_, title, QString(), filter);
}

QString QtDialogs::SaveFileAs(const QString& title, const QString& filter,
                              const QString& proposedPath) {
    return QFileDialog::getSaveFileName(parent_, title, proposedPath, filter);
}

namespace {
QColor FromWin(quint32 c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
quint32 ToWin(const QColor& c) {
    return static_cast<quint32>(c.red()) | static_cast<quint32>(c.green()) << 8 |
           static_cast<quint32>(c.blue()) << 16;
}
}  // namespace

bool QtDialogs::ChooseColor(quint32& color, QList<quint32>& customColors) {
    for (int i = 0; i < customColors.size() && i < QColorDialog::customCount(); ++i)
        QColorDialog::setCustomColor(i, FromWin(customColors[i]));
    const QColor chosen = QColorDialog::getColor(FromWin(color), parent_);
    customColors.clear();
    for (int i = 0; i < QColorDialog::customCount(); ++i)
        customColors << ToWin(QColorDialog::customColor(i));
    if (!chosen.isValid()) return false;
    color = ToWin(chosen);
    return true;
}

}  // namespace tarnix
