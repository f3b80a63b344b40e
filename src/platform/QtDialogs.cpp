// SPDX-License-Identifier: MIT
#include "platform/QtDialogs.h"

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

}  // namespace tarnix
