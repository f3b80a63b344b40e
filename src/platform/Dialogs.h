// SPDX-License-Identifier: MIT
// Modal message boxes and file dialogs, behind an interface so tests script the answers.
// Like the boxes they stand for, the Qt implementation (QtDialogs, windows side) runs a
// nested event loop: socket reads may be handled while a box is open. UI thread only.
#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

namespace tarnix {

class Dialogs {
public:
    virtual ~Dialogs() = default;

    virtual void Information(const QString& text) = 0;
    virtual void Error(const QString& text) = 0;
    // Yes/No confirmation; true on Yes.
    virtual bool Confirm(const QString& text) = 0;
    // Open-file dialog; empty when cancelled.
    virtual QString OpenFile(const QString& title, const QString& filter) = 0;
    // Save-file dialog; empty when cancelled.
    virtual QString SaveFile(const QString& title, const QString& filter) = 0;
    // Save-file dialog that opens on a proposed path (folder and name); empty when cancelled.
    virtual QString SaveFileAs(const QString& title, const QString& filter,
                               const QString& proposedPath) {
        return SaveFile(title, filter);
    }
    // Open-file dialog that opens in folder; empty when cancelled.
    virtual QString OpenFileIn(const QString& title, const QString& filter, const QString& folder) {
        return OpenFile(title, filter);
    }
    // Colour dialog preset to color (Windows colour values 0x00BBGGRR), offering and
    // keeping the custom colours; false when cancelled.
    virtual bool ChooseColor(quint32& color, QList<quint32>& customColors) = 0;
};

}  // namespace tarnix
