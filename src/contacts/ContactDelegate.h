// SPDX-License-Identifier: MIT
// Paints the rows of the contact tree: rounded group headers with the user count, user rows
// with the status picture and the name in its colour (bold for contacts).
#pragma once

#include <QStyledItemDelegate>

namespace tarnix {

class TDM;

class ContactDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    // Counts and names are checked against the data module's user tables.
    explicit ContactDelegate(const TDM& dm, QObject* parent = nullptr)
        : QStyledItemDelegate(parent), dm_(dm) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The group header text: "N " + caption, N being the users the group's table holds.
    QString GroupText(const QModelIndex& index) const;
    // Colour and weight of a user row's name.
    static QColor NameColor(const QModelIndex& index);
    static bool NameBold(const QModelIndex& index);
    // Whether the user of a row is found in its table (online users / offline contacts).
    bool UserInTable(const QModelIndex& index) const;

private:
    const TDM& dm_;
};

}  // namespace tarnix
