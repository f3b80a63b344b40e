// SPDX-License-Identifier: MIT
#include "contacts/InfoTicker.h"

#include <QPainter>

namespace tarnix {

InfoTicker::InfoTicker(QWidget* parent) : QWidget(parent) {
    // 25 ms per step at one pixel a step moves the text 40 pixels a second.
    timer_.setInterval(25);
    connect(&timer_, &QTimer::timeout, this, &InfoTicker::Step);
}

QSize InfoTicker::sizeHint() const { return QSize(100, fontMetrics().height() + 6); }

void InfoTicker::SetColors(const QColor& back, const QColor& text) {
    back_ = back;
    ink_ = text;
    update();
}

void InfoTicker::Start(const QString& text) {
    text_ = text;
    // The text starts just past the right edge.
    offset_ = width();
    timer_.start();
    update();
}

void InfoTicker::Stop() { timer_.stop(); }

void InfoTicker::Step() {
    --offset_;
    // The pass ends once the text's right end has left the widget: for a 200-pixel widget and
    // 150-pixel text, after 351 steps, when offset_ reaches -151.
    if (offset_ + fontMetrics().horizontalAdvance(text_) < 0) {
        timer_.stop();
        update();
        emit PassFinished();
        return;
    }
    update();
}

void InfoTicker::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), back_);
    p.setPen(back_.darker(130));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    // Text is drawn only while running, so after a pass or Stop the panel shows just its
    // background and border.
    if (!timer_.isActive()) return;
    p.setClipRect(rect().adjusted(1, 1, -1, -1));
    p.setPen(ink_);
    p.drawText(QRect(offset_, 0, fontMetrics().horizontalAdvance(text_) + 4, height()),
               Qt::AlignVCenter | Qt::AlignLeft, text_);
}

}  // namespace tarnix
