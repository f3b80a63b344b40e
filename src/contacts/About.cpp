// SPDX-License-Identifier: MIT
#include "contacts/About.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "theme/SkinLibrary.h"

namespace tarnix {

QPixmap TAboutForm::Logo(int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Everything is drawn in a 64-unit space scaled to size. For example, Logo(32) halves every
    // coordinate, so one drawing serves both the 32 px icon and the 64 px picture.
    p.scale(size / 64.0, size / 64.0);
    // Two overlapping speech bubbles on a rounded tile.
    QLinearGradient tile(0, 0, 0, 64);
    // The vertical gradient runs from light blue at the top to dark blue at the bottom of the
    // tile.
    tile.setColorAt(0, QColor(96, 170, 250));
    tile.setColorAt(1, QColor(24, 84, 190));
    p.setPen(QPen(QColor(14, 52, 130), 1.5));
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 13, 13);
    p.setPen(Qt::NoPen);
    // A translucent white rounded band over the upper part of the tile gives it a gloss.
    p.setBrush(QColor(255, 255, 255, 60));
    p.drawRoundedRect(QRectF(5, 4, 54, 26), 11, 11);
    // Each bubble is a rounded body united with a triangular tail, so one outline is stroked
    // around both.
    const auto bubble = [&p](QRectF r, QPointF tail, const QColor& fill) {
        QPainterPath path;
        path.addRoundedRect(r, 8, 8);
        QPainterPath t;
        t.moveTo(tail);
        // The tail runs from the tail point to two points 2 units above the bottom edge, at 30%
        // and 50% of the width. For the first bubble (9,12,32,22) with tail (12,42), the triangle
        // is (12,42), (18.6,32), (25,32).
        t.lineTo(r.left() + r.width() * 0.3, r.bottom() - 2);
        t.lineTo(r.left() + r.width() * 0.5, r.bottom() - 2);
        t.closeSubpath();
        p.setPen(QPen(QColor(20, 60, 140), 1.2));
        p.setBrush(fill);
        p.drawPath(path.united(t));
    };
    bubble(QRectF(9, 12, 32, 22), QPointF(12, 42), QColor(255, 255, 255));
    // The yellow bubble is drawn second, so it overlaps the white one.
    bubble(QRectF(25, 24, 30, 20), QPointF(50, 52), QColor(255, 214, 92));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 90, 180));
    // Three dots at x 17, 25 and 33, y 23, sit inside the first bubble, which spans x 9 to 41 and
    // y 12 to 34.
    for (int i = 0; i < 3; ++i) p.drawEllipse(QPointF(17 + i * 8, 23), 2.2, 2.2);
    return pm;
}

TAboutForm::TAboutForm(const QString& version, QWidget* parent) : ThemedWindow(parent) {
    setObjectName(QStringLiteral("AboutForm"));
    // With this attribute, closing the window (OK or the title button) also deletes it.
    setAttribute(Qt::WA_DeleteOnClose);
    SetTitleButtons(CloseButton);
    SetResizable(false);
    SetFrameCaption(QStringLiteral("About"));
    setWindowIcon(QIcon(Logo(32)));

    auto* top = new QHBoxLayout(Body());
    top->setContentsMargins(14, 12, 14, 12);
    top->setSpacing(14);
    picture_ = new QLabel(Body());
    picture_->setPixmap(Logo(64));
    picture_->setAlignment(Qt::AlignTop);
    top->addWidget(picture_);
    auto* right = new QVBoxLayout;
    right->setSpacing(4);
    title_ = new QLabel(QStringLiteral("About"), Body());
    version_ = new QLabel(QStringLiteral("Version: ") + version, Body());
    description_ = new QLabel(QStringLiteral("Audio\\Video chat\nand instant messenger"), Body());
    ok_ = new ThemedButton(QStringLiteral("OK"), Body());
    right->addWidget(title_);
    right->addWidget(version_);
    right->addWidget(description_);
    right->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    right->addLayout(buttons);
    top->addLayout(right, 1);
    connect(ok_, &QPushButton::clicked, this, &QWidget::close);
    // Adding TitleHeight keeps the body itself 150 px high.
    resize(300, 150 + TitleHeight());
    ApplyTheme();
}

void TAboutForm::ApplyTheme() {
    ThemedWindow::ApplyTheme();
    // While title_ is still null (the labels are not yet created), only the base styling is
    // applied.
    if (!title_) return;
    SkinLibrary& lib = SkinLibrary::Instance();
    const Theme& t = lib.CurrentTheme();
    QFont f(lib.FontName());
    // The title uses the theme font at 13 pt bold in titleColor. The other labels and the button
    // use 9 pt regular, with the labels in labelColor.
    f.setPointSize(13);
    f.setBold(true);
    title_->setFont(f);
    title_->setStyleSheet(QStringLiteral("color: %1;").arg(ToQColor(t.titleColor).name()));
    f.setPointSize(9);
    f.setBold(false);
    for (QLabel* l : {version_, description_}) {
        l->setFont(f);
        l->setStyleSheet(QStringLiteral("color: %1;").arg(ToQColor(t.labelColor).name()));
    }
    ok_->setFont(f);
    ok_->update();
}

}  // namespace tarnix
