// SPDX-License-Identifier: MIT
// The drawing pad of a room window (PaintImage): a white bitmap the size of the input box,
// drawn on with the mouse in the pen the formatting bar gives, sent to the room as a GIF.
// Resizing it clears it. UI thread only.
#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QWidget>
#include <functional>
#include <string>

namespace tarnix {

class PaintPad : public QWidget {
    Q_OBJECT

public:
    struct Pen {
        QColor color;  // the text colour of the formatting bar
        int size = 1;  // the number of the size list, 1 to 7
    };
    using PenSource = std::function<Pen()>;

    explicit PaintPad(PenSource pen, QWidget* parent = nullptr);

    bool Erasing = false;   // the stroke in progress erases
    bool Drawing = false;   // a mouse button is down on the pad
    bool PadDirty = false;  // something was drawn since the last send

    const QImage& Image() const { return image_; }
    // Fills the whole pad white.
    void Clear();
    // The pad as a GIF whose white is transparent; empty when it cannot be encoded.
    std::string GifBytes() const;

    // What the mouse does, in pad coordinates (public so tests draw without a mouse).
    void Press(QPoint at, Qt::MouseButton button);
    void Move(QPoint at);
    void Release();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QColor StrokeColor() const;

    PenSource pen_;
    QImage image_;
    QColor strokeColor_;
    QPoint last_;
    QSize keptMin_, keptMax_;
};

}  // namespace tarnix
