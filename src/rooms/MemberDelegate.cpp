// SPDX-License-Identifier: MIT
#include "rooms/MemberDelegate.h"

#include <QPainter>

#include "messages/TextColor.h"
#include "rooms/MemberModel.h"
#include "session/Res.h"

namespace tarnix {
namespace {

// Mark pictures are drawn in the row's small cells; the speaking microphone is wider.
constexpr int MarkSize = 9;
// The speaking microphone is drawn 15x12 instead of 9x9.
constexpr int MicWidth = 15;

QString TextMark(MemberMarks::Text text) {
    // Any value other than On draws the off picture.
    return text == MemberMarks::Text::On ? QStringLiteral("TextON") : QStringLiteral("TextOff");
}

QString VoiceMark(MemberMarks::Voice voice) {
    switch (voice) {
        case MemberMarks::Voice::Off:
            return QStringLiteral("VoiceOFF");
        case MemberMarks::Voice::On:
            return QStringLiteral("VoiceON");
        case MemberMarks::Voice::Speaking:
            return QStringLiteral("Mic");
        case MemberMarks::Voice::Hand:
            return QStringLiteral("HandImg");
        case MemberMarks::Voice::None:
            // None maps to an empty name, but paint never asks for it because it skips a None
            // voice.
            break;
    }
    return {};
}

}  // namespace

MemberDelegate::MemberDelegate(QObject* parent) : QStyledItemDelegate(parent) {
    // Names are always bold; SetFontName changes only the family.
    font_.setBold(true);
}

void MemberDelegate::SetFontName(const QString& name) {
    if (!name.isEmpty()) font_.setFamily(name);
}

QSize MemberDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // Every row is RowHeight tall whatever its content, and the width is the view's.
    return {option.rect.width(), RowHeight};
}

void MemberDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
    // A row from another model, or one with no member, paints nothing, not even the selection.
    const auto* model = qobject_cast<const MemberModel*>(index.model());
    const MemberRow* member = model ? model->RowAt(index) : nullptr;
    if (!member) return;
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // A selected row gets the highlight colour lightened to 170 percent, so the marks and name
    // stay readable.
    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, option.palette.highlight().color().lighter(170));
    const QPoint origin = option.rect.topLeft();
    const auto draw = [&](const QString& name, int x, int y, int width, int height) {
        painter->drawPixmap(QRect(origin + QPoint(x, y), QSize(width, height)),
                            TResForm::Picture(name));
    };
    const MemberMarks marks = MarksOf(*member);
    // The text mark is 8x8 at (0,2), and video goes at x 9. Voice goes at marks.voiceX, with the
    // hand raised to y 0.
    draw(TextMark(marks.text), 0, 2, MarkSize - 1, MarkSize - 1);
    if (marks.video != MemberMarks::Video::None) {
        draw(marks.video == MemberMarks::Video::On ? QStringLiteral("VideoON")
                                                   : QStringLiteral("VideoOFF"),
             9, 2, MarkSize, MarkSize);
    }
    if (marks.voice != MemberMarks::Voice::None) {
        const bool mic = marks.voice == MemberMarks::Voice::Speaking;
        draw(VoiceMark(marks.voice), marks.voiceX, marks.voice == MemberMarks::Voice::Hand ? 0 : 2,
             mic ? MicWidth : MarkSize, mic ? 12 : MarkSize);
    }
    const MemberNameLook look = NameLookOf(*member);
    if (look.drawn) {
        painter->setFont(font_);
        painter->setPen(ToQColor(look.color));
        const QString name = index.data(Qt::DisplayRole).toString();
        // The name starts at marks.nameX and takes the rest of the row's width, with "@" prefixed
        // when look.at is set.
        const QRect text(origin + QPoint(marks.nameX, 0),
                         QSize(option.rect.width() - marks.nameX, option.rect.height()));
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                          look.at ? QStringLiteral("@") + name : name);
    }
    // Restores the font, pen and render hint so the next row starts from the view's painter state.
    painter->restore();
}

}  // namespace tarnix
