// SPDX-License-Identifier: MIT
// Dialogs as QMessageBox and QFileDialog. UI thread only.
#pragma once

#include "platform/Dialogs.h"

// A forward declaration is enough because only a pointer is stored, so including this header does
// not pull in the widget headers.
class QWidget;

namespace tarnix {

// Each call opens a modal Qt dialog on parent_; a null parent gives top-level dialogs.
class QtDialogs final : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}

    void Information(const QString& text) override;
    void Error(const QString& text) override;
    bool Confirm(const QString& text) override;
    QString OpenFile(const QString& title, const QString& filter) override;
    QString SaveFile(const QString& title, const QString& filter) override;
    QString SaveFileAs(const QString& title, const QString& filter,
                       const QString& proposedPath) override;
    QString OpenFileIn(const QString& title, const QString& filter, const QString& folder) override;
    bool ChooseColor(quint32& color, QList<quint32>& customColors) override;

private:
    // Stored as given and never deleted here.
    QWidget* parent_;
};

}  // namespace tarnix
