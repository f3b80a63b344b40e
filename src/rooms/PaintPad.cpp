// SPDX-License-Identifier: MIT
#include "rooms/PaintPad.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <vector>

#include "storage/GifEncoder.h"

namespace tarnix {

PaintPad::PaintPad(PenSource pen, QWidget* parent) : QWidget(parent), pen_(std::move(pen)) {
    setObjectName(QStringLiteral("PaintImage"));
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::StrongFocus);
    image_ = QImage(QSize(1, 1), QImage::Format_RGB32);
    image_.fill(Qt::white);
}

void PaintPad::Clear() {
    image_.fill(Qt::white);
    update();
}

std::string PaintPad::GifBytes() const {
    const QImage rgb = image_.convertToFormat(QImage::Format_RGB32);
    std::vector<std::uint32_t> argb;
    argb.reserve(static_cast<std::size_t>(rgb.width()) * static_cast<std::size_t>(rgb.height()));
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        // The white background is left out, so the drawing lies on the reader's view.
        for (int x = 0; x < rgb.width(); ++x)
            argb.push_back((line[x] & 0xFFFFFF) == 0xFFFFFF ? 0u : (line[x] | 0xFF000000u));
    }
    return EncodeGif(rgb.width(), rgb.height(), argb, GifOptions{.transparent = true});
}

QColor PaintPad::StrokeColor() const {
    // Erasing paints in the background, which the corner shows.
    return Erasing ? QColor(image_.pixel(0, 0)) : strokeColor_;
}

void PaintPad::Press(QPoint at, Qt::MouseButton button) {
    const Pen pen = pen_();
    Erasing = button != Qt::LeftButton;
    strokeColor_ = pen.color;
    const QColor color = StrokeColor();
    Drawing = true;
    // The pad keeps its size while a button is down.
    keptMin_ = minimumSize();
    keptMax_ = maximumSize();
    setFixedSize(size());
    // The press leaves a dot as wide as the pen, whether drawing or erasing.
    const int width = std::max(1, pen.size);
    {
        QPainter p(&image_);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        if (width > 1) p.drawEllipse(QRect(at.x() - width / 2, at.y() - width / 2, width, width));
    }
    if (image_.rect().contains(at)) image_.setPixel(at, color.rgb());
    last_ = at;
    PadDirty = true;
    update();
}

void PaintPad::Move(QPoint at) {
    if (!Drawing) return;
    const int size = std::max(1, pen_().size);
    QPainter p(&image_);
    p.setPen(
        QPen(StrokeColor(), Erasing ? size * 3 : size, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(last_, at);
    last_ = at;
    update();
}

void PaintPad::Release() {
    if (!Drawing) return;
    Drawing = false;
    setMinimumSize(keptMin_);
    setMaximumSize(keptMax_);
}

void PaintPad::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, image_);
}

void PaintPad::keyPressEvent(QKeyEvent* event) {
    // The window's keys (Enter and Alt+S send, Esc closes) go on to it; typing stays here.
    const bool windowKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                           event->key() == Qt::Key_Escape ||
                           (event->modifiers() & (Qt::AltModifier | Qt::ControlModifier));
    if (windowKey) {
        event->ignore();
    } else {
        event->accept();
    }
}

void PaintPad::resizeEvent(QResizeEvent* event) {
    // A new size starts a new, white drawing.
    image_ = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image_.fill(Qt::white);
    QWidget::resizeEvent(event);
}

void PaintPad::mousePressEvent(QMouseEvent* event) {
    if (!Drawing) Press(event->position().toPoint(), event->button());
}

void PaintPad::mouseMoveEvent(QMouseEvent* event) { Move(event->position().toPoint()); }

void PaintPad::mouseReleaseEvent(QMouseEvent* event) {
    if (event->buttons() == Qt::NoButton) Release();
}

}  // namespace tarnix
