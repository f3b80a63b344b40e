// SPDX-License-Identifier: MIT
// The themed window frame every window of the program uses: no system border; a title
// bar, title buttons and an optional menu bar drawn from the current look's bitmaps; moving
// and resizing through the system's own drag. Open themed windows are registered so a
// theme change reaches all of them (ApplyThemeToOpenWindows). UI thread only.
#pragma once

#include <QList>
#include <QMenuBar>
#include <QPushButton>
#include <QRect>
#include <QWidget>

#include "theme/Theme.h"

class QVBoxLayout;

namespace tarnix {

// Puts the font on the skin library and asks every open themed window to recolour itself
// from the library's theme. A theme change of the data module ends here.
void ApplyThemeToOpenWindows(const QString& fontName);

// Flat menu bar of the themed frame: 22 pixels high unless set otherwise; MacOS draws its
// bar and highlight from bitmaps, the other looks fill the highlight with selection colours.
class ThemedMenuBar : public QMenuBar {
    Q_OBJECT

public:
    explicit ThemedMenuBar(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void SetBarHeight(int height);
    int BarHeight() const { return barHeight_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int barHeight_ = 22;
};

// Push button drawn from the buttons look's BUTTON bitmaps, tinted with the Buttons color.
class ThemedButton : public QPushButton {
    Q_OBJECT

public:
    explicit ThemedButton(const QString& text, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool hover_ = false;
};

class ThemedWindow : public QWidget {
    Q_OBJECT

public:
    enum TitleButtonFlag { NoButtons = 0, CloseButton = 1, MaxButton = 2, MinButton = 4 };
    Q_DECLARE_FLAGS(TitleButtons, TitleButtonFlag)

    explicit ThemedWindow(QWidget* parent = nullptr);
    ~ThemedWindow() override;

    // Recolours the frame and the window's own controls from the skin library's theme.
    // Windows extend it and call the base first.
    virtual void ApplyTheme();

    // The area below the title bar (and menu bar) that the window fills with its controls.
    QWidget* Body() const { return body_; }
    // Creates the menu bar on first use.
    ThemedMenuBar* MenuBar();

    void SetTitleButtons(TitleButtons buttons);
    TitleButtons Buttons() const { return buttons_; }
    void SetResizable(bool resizable) { resizable_ = resizable; }
    bool Resizable() const { return resizable_; }
    // The frame caption is the window title.
    void SetFrameCaption(const QString& caption) { setWindowTitle(caption); }

    // Geometry of the frame parts in window coordinates (tests and painting share them).
    int TitleHeight() const;
    QRect TitleButtonRect(TitleButtonFlag button) const;
    // Which edges a press at pos resizes (empty when it does not resize).
    Qt::Edges ResizeEdgesAt(const QPoint& pos) const;
    // Caption colour on the title bar of the current theme.
    QColor CaptionColor() const;

    bool IsMaximizedToWorkArea() const { return maximized_; }
    void ToggleMaximized();

    // The currently registered themed windows, in creation order.
    static const QList<ThemedWindow*>& OpenWindows();

protected:
    // Title button actions; windows override them (the contact list hides instead).
    virtual void MinimizeRequested();
    virtual void CloseRequested();

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    TitleButtonFlag ButtonAt(const QPoint& pos) const;
    void UpdateMask();
    void UpdateMargins();
    void UpdateCursor(const QPoint& pos);

    QVBoxLayout* layout_ = nullptr;
    ThemedMenuBar* menuBar_ = nullptr;
    QWidget* body_ = nullptr;
    TitleButtons buttons_ = CloseButton;
    bool resizable_ = true;
    TitleButtonFlag hoverButton_ = NoButtons;
    TitleButtonFlag pressedButton_ = NoButtons;
    bool maximized_ = false;
    QRect normalGeometry_;
    // Manual drag when the platform offers no system move (no window manager).
    bool dragging_ = false;
    QPoint dragOffset_;
    Qt::Edges manualResize_;
    QRect resizeStart_;
    QPoint resizePressGlobal_;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ThemedWindow::TitleButtons)

}  // namespace tarnix
