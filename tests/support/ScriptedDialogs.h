// SPDX-License-Identifier: MIT
// Test twin of Dialogs: records every box in order and returns scripted answers.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/Dialogs.h"

namespace tarnix {

class ScriptedDialogs final : public Dialogs {
public:
    enum class Kind { Information, Error, Confirm, OpenFile, SaveFile, Color };
    struct Box {
        Kind kind;
        QString text;
    };

    void Information(const QString& text) override;
    void Error(const QString& text) override;
    bool Confirm(const QString& text) override;
    QString OpenFile(const QString& title, const QString& filter) override;
    QString SaveFile(const QString& title, const QString& filter) override;
    QString SaveFileAs(const QString& title, const QString& filter,
                       const QString& proposedPath) override;
    // Takes the next of colorAnswers (none left: cancelled) and keeps the custom colours
    // it was offered in offeredCustomColors; answers with customColorsAnswer when set.
    bool ChooseColor(quint32& color, QList<quint32>& customColors) override;

    // Answers taken in order; when they run out, Confirm answers No and files are empty.
    QList<bool> confirmAnswers;
    QStringList fileAnswers;
    QList<quint32> colorAnswers;
    QList<quint32> customColorsAnswer;
    QList<quint32> offeredCustomColors;
    QList<quint32> colorPresets;  // the colour each colour dialog opened on
    // Runs while a box is "open", so a test can deliver reads inside a handler.
    std::function<void(const Box&)> whileOpen;

    QList<Box> boxes;
    // The path each SaveFileAs proposed, in order.
    QStringList proposedPaths;
    QStringList Texts() const;
    QString LastText() const { return boxes.isEmpty() ? QString() : boxes.back().text; }
    void Clear() { boxes.clear(); }

private:
    void Record(Kind kind, const QString& text);
};

}  // namespace tarnix
