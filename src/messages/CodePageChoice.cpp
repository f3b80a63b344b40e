// SPDX-License-Identifier: MIT
#include "messages/CodePageChoice.h"

#include <QAction>
#include <QActionGroup>
#include <QFile>
#include <QMenu>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include "messages/MessageFormat.h"
#include "storage/Settings.h"

namespace tarnix {

// Each CodePageItems entry becomes one checkable action that carries its number as data. The group
// is exclusive, so checking one action unchecks the others.
CodePageChoice::CodePageChoice(QString file, QWidget* menuParent)
    : QObject(menuParent), file_(std::move(file)) {
    menu_ = new QMenu(QStringLiteral("Encoding"), menuParent);
    group_ = new QActionGroup(menu_);
    group_->setExclusive(true);
    for (const CodePageItem& item : CodePageItems) {
        QAction* a = menu_->addAction(
            QString::fromLatin1(item.caption.data(), static_cast<qsizetype>(item.caption.size())));
        a->setCheckable(true);
        a->setData(item.number);
        group_->addAction(a);
        // The number is copied out of the loop item so that the lambda holds a plain int.
        const int number = item.number;
        connect(a, &QAction::triggered, this, [this, number] { Choose(number); });
    }
    // Before any Load, the default number 1 is shown as checked.
    Mark();
}

void CodePageChoice::Load() {
    QFile file(file_);
    // Only the first 64 bytes are read and parsed. A file that cannot be opened gives 1.
    number_ = file.open(QIODevice::ReadOnly) ? ParseCodePageFile(file.read(64).toStdString()) : 1;
    Mark();
}

void CodePageChoice::Choose(int number) {
    number_ = number;
    // QSaveFile replaces the file only on commit, so a failed write leaves the earlier choice on
    // disk. The new number is still taken, marked and signalled even when the file cannot be
    // opened.
    QSaveFile file(file_);
    if (file.open(QIODevice::WriteOnly)) {
        const std::string text = CodePageFileText(number);
        file.write(text.data(), static_cast<qint64>(text.size()));
        file.commit();
    }
    Mark();
    emit Changed(number);
}

void CodePageChoice::Mark() {
    for (QAction* a : group_->actions()) a->setChecked(a->data().toInt() == number_);
}

std::string CodePageChoice::Encode(const QString& text) const {
    QStringEncoder encoder(CodecNameOfCharset(number_));
    // When the code page has no usable codec, the text goes out as Latin-1. Decode mirrors this
    // below.
    if (!encoder.isValid()) return text.toLatin1().toStdString();
    const QByteArray bytes = encoder.encode(text);
    return bytes.toStdString();
}

QString CodePageChoice::Decode(std::string_view bytes) const {
    QStringDecoder decoder(CodecNameOfCharset(number_));
    const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (!decoder.isValid()) return QString::fromLatin1(view);
    return decoder.decode(view);
}

}  // namespace tarnix
