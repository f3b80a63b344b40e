// SPDX-License-Identifier: MIT
// Paints the rows of the contact tree: rounded group headers with the user count, user rows
// with the status picture and the name in its colour (bold for contacts).
#pragma once

#include <QStyledItemDelegate>

namespace tarnix {

class ContactDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The group header text: "N " + caption, N being the users the group's table holds.
    static QString GroupText(const QModelIndex& index);
    // Colour and weight of a user row's name.
    static QColor NameColor(const QModelIndex& index);
    static bool NameBold(const QModelIndex& index);
    // Whether the user of a row is found in its table (online users / offline contacts).
    static bool UserInTable(const QModelIndex& index);
};

}  // namespace tarnix
