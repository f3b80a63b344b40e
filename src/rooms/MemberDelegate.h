// SPDX-License-Identifier: MIT
// Paints one member row of a room's member tree: the text, video and voice marks of the
// hidden main form left of the name, then the name in its colour, bold, with "@" for
// owners, moderators and administrators. Where each mark goes and how the name looks are
// the pure rules of MemberRow.h; the model keeps the order. UI thread only.
#pragma once

#include <QFont>
#include <QStyledItemDelegate>

namespace tarnix {

class MemberDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit MemberDelegate(QObject* parent = nullptr);

    // Font name of the font settings; the name is drawn bold in it.
    void SetFontName(const QString& name);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static constexpr int RowHeight = 16;

private:
    QFont font_;
};

}  // namespace tarnix
