// SPDX-License-Identifier: MIT
#include "support/ScriptedDialogs.h"

namespace tarnix {

// Logs each dialog call as a Box in boxes and answers from the scripted queues, always taking the
// first entry. Once a queue is empty it falls back to No, an empty path or cancel. Record appends
// the box before calling whileOpen, so the hook sees it as boxes.back() before any answer is
// taken.
void ScriptedDialogs::Record(Kind kind, const QString& text) {
    boxes.push_back({kind, text});
    if (whileOpen) whileOpen(boxes.back());
}

void ScriptedDialogs::Information(const QString& text) { Record(Kind::Information, text); }

void ScriptedDialogs::Error(const QString& text) { Record(Kind::Error, text); }

bool ScriptedDialogs::Confirm(const QString& text) {
    Record(Kind::Confirm, text);
    return confirmAnswers.isEmpty() ? false : confirmAnswers.takeFirst();
}

QString ScriptedDialogs::OpenFile(const QString& title, const QString& filter) {
    Record(Kind::OpenFile, title);
    return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
}

QString ScriptedDialogs::SaveFile(const QString& title, const QString& filter) {
    Record(Kind::SaveFile, title);
    return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
}

QString ScriptedDialogs::SaveFileAs(const QString& title, const QString& filter,
                                    const QString& proposedPath) {
    // The proposed path is stored, then SaveFile runs: the box is logged as Kind::SaveFile and the
    // answer comes from fileAnswers, shared with OpenFile.
    proposedPaths << proposedPath;
    return SaveFile(title, filter);
}

QStringList ScriptedDialogs::Texts() const {
    QStringList out;
    for (const Box& b : boxes) out << b.text;
    return out;
}

bool ScriptedDialogs::ChooseColor(quint32& color, QList<quint32>& customColors) {
    Record(Kind::Color, QString());
    colorPresets << color;
    offeredCustomColors = customColors;
    // customColorsAnswer replaces the caller's list even on cancel, because it is applied before
    // the colorAnswers check.
    if (!customColorsAnswer.isEmpty()) customColors = customColorsAnswer;
    if (colorAnswers.isEmpty()) return false;
    color = colorAnswers.takeFirst();
    return true;
}

}  // namespace tarnix
