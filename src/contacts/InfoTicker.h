// SPDX-License-Identifier: MIT
// The one-line scrolling ticker under the contact tree (InfoPanel): the text runs from the
// right edge out to the left; at the end of each pass it stops and says so.
#pragma once

#include <QTimer>
#include <QWidget>

namespace tarnix {

class InfoTicker : public QWidget {
    Q_OBJECT

public:
    explicit InfoTicker(QWidget* parent = nullptr);

    void Start(const QString& text);
    void Stop();
    bool Running() const { return timer_.isActive(); }
    QString Text() const { return text_; }
    // Moves the text one step; public so tests drive the ticker without waiting.
    void Step();
    void SetColors(const QColor& back, const QColor& text);

    QSize sizeHint() const override;

signals:
    void PassFinished();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer timer_;
    QString text_;
    int offset_ = 0;
    QColor back_ = Qt::white;
    QColor ink_ = Qt::black;
};

}  // namespace tarnix
