// SPDX-License-Identifier: MIT
#include "contacts/ContactDelegate.h"

#include <QPainter>
#include <QPainterPath>
#include <QTreeView>

#include "client/Data.h"
#include "contacts/ContactTreeModel.h"
#include "session/Res.h"
#include "theme/LookPainter.h"
#include "theme/SkinLibrary.h"

namespace tarnix {

namespace {

// Every row uses the current skin's font family; only the size and weight change with the row
// kind.
QFont RowFont(int pointSize, bool bold) {
    QFont f(SkinLibrary::Instance().FontName());
    f.setPointSize(pointSize);
    f.setBold(bold);
    return f;
}

// Group rows and user rows both answer OnlineRole, so this one test picks the online or offline
// look for either kind.
bool IsOnlineKind(const QModelIndex& index) {
    return index.data(ContactTreeModel::OnlineRole).toBool();
}

// Both pictures are built on the first call and kept in function-static pixmaps. Every later call
// returns one of them without looking at the resources again.
QPixmap StatusPicture(bool online) {
    static QPixmap on, off;
    if (on.isNull()) {
        // Without the resource form, or when it has no "OnLineImg" picture, the null pixmap leads
        // into the drawn fallback below.
        on = ResForm ? TResForm::Picture(QStringLiteral("OnLineImg")) : QPixmap();
        if (on.isNull()) {
            // Fallback: a small green person mark.
            on = QPixmap(16, 16);
            on.fill(Qt::transparent);
            QPainter p(&on);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QColor(20, 110, 30));
            p.setBrush(QColor(70, 190, 80));
            p.drawEllipse(QRectF(5, 1.5, 6, 6));
            p.drawRoundedRect(QRectF(2.5, 8.5, 11, 6.5), 3, 3);
        }
        // Offline contacts carry the same mark in grey, so presence reads at a glance.
        QImage grey = on.toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < grey.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
            for (int x = 0; x < grey.width(); ++x) {
                const int g = qGray(line[x]);
                // Each pixel keeps its grey level and loses a third of its opacity, e.g. alpha 255
                // becomes 170 and 90 becomes 60.
                line[x] = qRgba(g, g, g, qAlpha(line[x]) * 2 / 3);
            }
        }
        off = QPixmap::fromImage(grey);
    }
    return online ? on : off;
}

}  // namespace

// The number is the record count of the data module's table (AUserTable for online, PUserTable for
// offline), not the model's rows; e.g. 12 records and caption " X " give "12  X ". For an index of
// another model only the count and a blank remain.
QString ContactDelegate::GroupText(const QModelIndex& index) const {
    const bool online = IsOnlineKind(index);
    const ClientTables& tables = dm_.Tables;
    const int count = static_cast<int>(online ? tables.AUserTable.RecordCount()
                                              : tables.PUserTable.RecordCount());
    const auto* model = qobject_cast<const ContactTreeModel*>(index.model());
    const ContactRow* row = model ? model->RowAt(index) : nullptr;
    return QString::number(count) + QLatin1Char(' ') + (row ? row->caption : QString());
}

// The displayed nickname is converted back with FromDisplay before the lookup in the "Name"
// column; Find reports a miss as a negative position.
bool ContactDelegate::UserInTable(const QModelIndex& index) const {
    const MemTable& table = IsOnlineKind(index) ? dm_.Tables.AUserTable : dm_.Tables.PUserTable;
    const QString name = index.data(ContactTreeModel::NicknameRole).toString();
    return table.Find("Name", dm_.FromDisplay(name)) >= 0;
}

// Offline rows always take the theme's offline colour. An online row uses its own colour, where 0
// means none and falls back to the theme's online colour.
QColor ContactDelegate::NameColor(const QModelIndex& index) {
    const Theme& theme = SkinLibrary::Instance().CurrentTheme();
    if (!IsOnlineKind(index)) return ToQColor(theme.offlineColor);
    const uint color = index.data(ContactTreeModel::ColorRole).toUInt();
    return color != 0 ? ToQColor(color) : ToQColor(theme.onlineColor);
}

// Offline rows are always bold; online rows only when the user is in the own contact list.
bool ContactDelegate::NameBold(const QModelIndex& index) {
    if (!IsOnlineKind(index)) return true;
    return index.data(ContactTreeModel::InContactListRole).toBool();
}

// Headers are 22 pixels high and user rows 19; the width follows the view.
QSize ContactDelegate::sizeHint(const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const bool group = index.data(ContactTreeModel::IsGroupRole).toBool();
    return QSize(option.rect.width(), group ? 22 : 19);
}

void ContactDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    SkinLibrary& lib = SkinLibrary::Instance();
    const Theme& theme = lib.CurrentTheme();
    const QRect r = option.rect;
    // Restored at the end, so fonts, pens and hints set here don't carry over to the next row.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (index.data(ContactTreeModel::IsGroupRole).toBool()) {
        const QColor form = ToQColor(theme.formColor);
        // The half-pixel offsets put the 1-pixel frame on pixel centres so antialiasing keeps it
        // sharp; the box is inset 8.5 pixels on each side.
        const QRectF box(r.left() + 8.5, r.top() + 1.5, r.width() - 17, r.height() - 3);
        QLinearGradient g(box.topLeft(), box.bottomLeft());
        g.setColorAt(0, form.lighter(112));
        g.setColorAt(1, form.darker(106));
        p->setPen(QPen(form.darker(130), 1));
        p->setBrush(g);
        p->drawRoundedRect(box, 5, 5);
        // Small arrow: open groups point down.
        const auto* view = qobject_cast<const QTreeView*>(option.widget);
        // Without a tree view as the option's widget the arrow is drawn closed.
        const bool open = view && view->isExpanded(index);
        const QColor ink =
            IsOnlineKind(index) ? ToQColor(theme.onlineColor) : ToQColor(theme.offlineColor);
        QPainterPath arrow;
        const QPointF c(r.left() + 18, r.center().y() + 0.5);
        if (open) {
            arrow.moveTo(c + QPointF(-3.5, -2));
            arrow.lineTo(c + QPointF(3.5, -2));
            arrow.lineTo(c + QPointF(0, 2.5));
        } else {
            arrow.moveTo(c + QPointF(-2, -3.5));
            arrow.lineTo(c + QPointF(2.5, 0));
            arrow.lineTo(c + QPointF(-2, 3.5));
        }
        p->fillPath(arrow, ink);
        p->setFont(RowFont(10, true));
        p->setPen(ink);
        // The text starts 30 pixels left of the row's middle; e.g. a row at left 0 and 200 wide
        // gives x = 70 and a width of 199 - 70 - 8 = 121.
        const int x = r.left() + (r.width() / 2 - 30);
        const QRect textRect(x, r.top() + 1, r.right() - x - 8, r.height() - 2);
        p->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, GroupText(index));
    } else {
        if (option.state & QStyle::State_Selected) {
            const LookMetrics m = MetricsOf(lib.PopupMenuLook());
            QColor fill = m.selectFill;
            // The popup look's selection fill is made mostly transparent so the name stays
            // readable over it.
            fill.setAlpha(70);
            p->setPen(QPen(m.selectFrame, 1));
            p->setBrush(fill);
            p->drawRoundedRect(QRectF(r).adjusted(12.5, 0.5, -4.5, -0.5), 3, 3);
        }
        if (UserInTable(index)) {
            const QPixmap pm = StatusPicture(IsOnlineKind(index));
            // A 16-pixel picture in a 19-pixel row gets (19 - 16) / 2 = 1 pixel of top margin.
            p->drawPixmap(r.left() + 16, r.top() + (r.height() - pm.height()) / 2, pm);
        }
        p->setFont(RowFont(9, NameBold(index)));
        p->setPen(NameColor(index));
        const QRect textRect(r.left() + 34, r.top(), r.width() - 36, r.height());
        const QString name = index.data(ContactTreeModel::NicknameRole).toString();
        // Long names are cut with an ellipsis at the width left after the picture column.
        p->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                    p->fontMetrics().elidedText(name, Qt::ElideRight, textRect.width()));
    }
    p->restore();
}

}  // namespace tarnix
