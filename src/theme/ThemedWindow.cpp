// SPDX-License-Identifier: MIT
#include "theme/ThemedWindow.h"

#include <qdrawutil.h>

#include <QEnterEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "theme/LookPainter.h"
#include "theme/SkinLibrary.h"

namespace tarnix {

namespace {

// Every live ThemedWindow is listed here: the constructor appends and the destructor removes, so
// ApplyThemeToOpenWindows reaches only existing windows.
QList<ThemedWindow*>& Registry() {
    static QList<ThemedWindow*> windows;
    return windows;
}

QString Res(Look look, const char* part) {
    return QString::fromStdString(LookResourceName(look, part));
}

// Any flag other than Close or Max, NoButtons included, maps to the Min resource.
QString ButtonRes(Look look, ThemedWindow::TitleButtonFlag flag, ButtonState state) {
    const TitleButton b = flag == ThemedWindow::CloseButton ? TitleButton::Close
                          : flag == ThemedWindow::MaxButton ? TitleButton::Max
                                                            : TitleButton::Min;
    return QString::fromStdString(TitleButtonResourceName(look, b, state));
}

// Edge zones of the frame: 3 pixels along the edges, 5 at the bottom-right corner.
constexpr int kEdge = 3;
// The bottom-right corner zone is wider than the edges so that diagonal resizing is easier to hit.
constexpr int kCorner = 5;

// A doubled "&&" becomes one literal '&' and single '&' mnemonic markers vanish: "Save && &Quit"
// becomes "Save & Quit". The \x01 placeholder keeps the literal ampersands from being removed with
// the markers.
QString StripMnemonic(QString text) {
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

}  // namespace

void ApplyThemeToOpenWindows(const QString& fontName) {
    SkinLibrary& lib = SkinLibrary::Instance();
    // The font is set before recolouring because ApplyTheme hands FrameFont to each window's menu
    // bar.
    lib.SetFontName(fontName);
    // A window may close itself while recolouring; walk a copy.
    const QList<ThemedWindow*> windows = Registry();
    for (ThemedWindow* w : windows) {
        // Skips windows destroyed while earlier ones were being recoloured.
        if (Registry().contains(w)) w->ApplyTheme();
    }
}

// ---------------------------------------------------------------- ThemedMenuBar

ThemedMenuBar::ThemedMenuBar(QWidget* parent) : QMenuBar(parent) {
    // A non-native bar stays inside the frame, where paintEvent draws it, instead of moving to a
    // platform menu bar.
    setNativeMenuBar(false);
    setFixedHeight(barHeight_);
}

void ThemedMenuBar::SetBarHeight(int height) {
    // Clamped to at least 1 pixel; sizeHint and minimumSizeHint report this height regardless of
    // the font.
    barHeight_ = std::max(1, height);
    setFixedHeight(barHeight_);
    updateGeometry();
}

QSize ThemedMenuBar::sizeHint() const { return QSize(QMenuBar::sizeHint().width(), barHeight_); }

QSize ThemedMenuBar::minimumSizeHint() const {
    return QSize(QMenuBar::minimumSizeHint().width(), barHeight_);
}

// The whole bar is drawn here without calling QMenuBar's painting, using its actionGeometry so
// drawing and hit-testing agree.
void ThemedMenuBar::paintEvent(QPaintEvent*) {
    SkinLibrary& lib = SkinLibrary::Instance();
    const Look look = lib.MainMenuLook();
    const LookMetrics m = MetricsOf(look);
    const QColor form = ToQColor(lib.CurrentTheme().formColor);
    QPainter p(this);
    const bool mac = look == Look::MacOS;
    // MacOS stretches the MENU_BAR bitmap over the bar. The other looks fill with the form colour,
    // add a lighter top line and a darker bottom line, and give the active item a framed fill.
    if (mac) {
        p.drawPixmap(rect(), lib.Plain(Res(look, "MENU_BAR")));
    } else {
        p.fillRect(rect(), form);
        p.setPen(form.lighter(118));
        p.drawLine(0, 0, width() - 1, 0);
        p.setPen(form.darker(118));
        p.drawLine(0, height() - 1, width() - 1, height() - 1);
    }
    p.setFont(font());
    const QColor textColor = ToQColor(lib.CurrentTheme().labelColor);
    for (QAction* a : actions()) {
        if (!a->isVisible() || a->isSeparator()) continue;
        const QRect r = actionGeometry(a);
        if (r.isEmpty()) continue;
        const bool hot = a == activeAction();
        if (hot) {
            if (mac) {
                p.drawPixmap(r, lib.Plain(Res(look, "MENU_SELECT")));
            } else {
                // The highlight is inset 1 pixel at the top and 2 at the bottom so it stays off
                // the bar's edge lines.
                p.fillRect(r.adjusted(0, 1, -1, -2), m.selectFill);
                p.setPen(m.selectFrame);
                p.drawRect(r.adjusted(0, 1, -1, -2));
            }
        }
        // Disabled items are grey, the active item uses the look's selection text colour, and the
        // rest use the theme's label colour.
        p.setPen(!a->isEnabled() ? QColor(Qt::gray) : hot ? m.selectText : textColor);
        p.drawText(r, Qt::AlignCenter, StripMnemonic(a->text()));
    }
}

// ---------------------------------------------------------------- ThemedButton

ThemedButton::ThemedButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    // WA_Hover makes the button repaint when the pointer enters and leaves, which hover_ relies
    // on.
    setAttribute(Qt::WA_Hover);
}

QSize ThemedButton::sizeHint() const {
    const QFontMetrics fm(font());
    // Never smaller than 75x25; text 60 pixels wide gives 84 = 60 + 24.
    return QSize(std::max(75, fm.horizontalAdvance(text()) + 24), std::max(25, fm.height() + 10));
}

void ThemedButton::enterEvent(QEnterEvent* event) {
    hover_ = true;
    update();
    QPushButton::enterEvent(event);
}

void ThemedButton::leaveEvent(QEvent* event) {
    hover_ = false;
    update();
    QPushButton::leaveEvent(event);
}

void ThemedButton::paintEvent(QPaintEvent*) {
    SkinLibrary& lib = SkinLibrary::Instance();
    const Look look = lib.ButtonsLook();
    const LookMetrics m = MetricsOf(look);
    // Pressed wins over hover, and hover is ignored while disabled.
    const char* part = isDown()                  ? "BUTTON_MOUSEDOWN"
                       : (hover_ && isEnabled()) ? "BUTTON_MOUSEON"
                                                 : "BUTTON_NORMAL";
    // The pixmap is tinted with the theme's button colour and cached per colour by the library.
    const QPixmap pm = lib.Tinted(Res(look, part), lib.ButtonColor());
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The nine-slice border is kept below half the pixmap and half the button so opposite corners
    // never overlap; a 21-pixel pixmap allows at most 9. A null pixmap gives -1, but then nothing
    // is drawn.
    const int slice =
        std::min({m.buttonSlice, height() / 2, pm.height() / 2 - 1, pm.width() / 2 - 1});
    const QMargins margins(slice, slice, slice, slice);
    if (!pm.isNull()) qDrawBorderPixmap(&p, rect(), margins, pm);
    QColor ink = ToQColor(lib.CurrentTheme().buttonsFontColor);
    if (!isEnabled()) ink = QColor(128, 128, 128);
    p.setPen(ink);
    p.setFont(font());
    // The text shifts one pixel right and down while pressed so it reads as pushed in.
    const QRect textRect = rect().translated(isDown() ? 1 : 0, isDown() ? 1 : 0);
    p.drawText(textRect, Qt::AlignCenter | Qt::TextShowMnemonic, text());
    if (hasFocus()) {
        p.setPen(QPen(ink, 1, Qt::DotLine));
        p.drawRect(rect().adjusted(4, 4, -5, -5));
    }
}

// ---------------------------------------------------------------- ThemedWindow

ThemedWindow::ThemedWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    // Mouse tracking delivers moves without a pressed button, which the hover highlight and the
    // resize cursors need.
    setMouseTracking(true);
    layout_ = new QVBoxLayout(this);
    layout_->setSpacing(0);
    body_ = new QWidget(this);
    body_->setObjectName(QStringLiteral("Body"));
    // body_ holds the content and shows the form colour through its palette, which ApplyTheme
    // sets.
    body_->setAutoFillBackground(true);
    layout_->addWidget(body_, 1);
    // The window registers before the first ApplyTheme so that its margins, mask and colours are
    // set before it is shown.
    Registry().append(this);
    ThemedWindow::ApplyTheme();
}

// Unregistering here keeps ApplyThemeToOpenWindows from touching a destroyed window.
ThemedWindow::~ThemedWindow() { Registry().removeAll(this); }

const QList<ThemedWindow*>& ThemedWindow::OpenWindows() { return Registry(); }

// Created on first request and inserted at index 0, above body_, inside the top margin left for
// the title.
ThemedMenuBar* ThemedWindow::MenuBar() {
    if (!menuBar_) {
        menuBar_ = new ThemedMenuBar(this);
        menuBar_->setFont(SkinLibrary::Instance().FrameFont());
        layout_->insertWidget(0, menuBar_);
    }
    return menuBar_;
}

void ThemedWindow::SetTitleButtons(TitleButtons buttons) {
    buttons_ = buttons;
    update();
}

// The title height is the TITLE_LEFT bitmap's height, falling back to the look metrics when no
// bitmap exists; margins, drag area and painting all use it.
int ThemedWindow::TitleHeight() const {
    const QImage left =
        SkinLibrary::Instance().Bitmap(Res(SkinLibrary::Instance().TitleLook(), "TITLE_LEFT"));
    return left.isNull() ? MetricsOf(SkinLibrary::Instance().TitleLook()).titleHeight
                         : left.height();
}

// Buttons are laid out right to left, Close, then Max, then Min, skipping absent ones. Close sits
// at x = width - buttonRight - button width, and each further button sits a gap and a width
// further left. All buttons share the row at TitleButtonTop.
QRect ThemedWindow::TitleButtonRect(TitleButtonFlag button) const {
    if (!(buttons_ & button)) return {};
    const Look look = SkinLibrary::Instance().TitleLook();
    const LookMetrics m = MetricsOf(look);
    const QSize s = m.titleButton;
    int x = width() - m.buttonRight;
    for (TitleButtonFlag f : {CloseButton, MaxButton, MinButton}) {
        if (!(buttons_ & f)) continue;
        x -= s.width();
        if (f == button) return QRect(QPoint(x, TitleButtonTop(look)), s);
        x -= m.buttonGap;
    }
    return {};
}

ThemedWindow::TitleButtonFlag ThemedWindow::ButtonAt(const QPoint& pos) const {
    for (TitleButtonFlag f : {CloseButton, MaxButton, MinButton}) {
        if (TitleButtonRect(f).contains(pos)) return f;
    }
    return NoButtons;
}

// Returns no edges while not resizable or maximized. The 5-pixel corner is tested first. In a
// 300x200 window, (297, 198) is bottom-right and (1, 100) is left. The top edge is skipped over a
// title button so clicks there reach the button.
Qt::Edges ThemedWindow::ResizeEdgesAt(const QPoint& pos) const {
    if (!resizable_ || maximized_) return {};
    const int w = width();
    const int h = height();
    if (pos.x() >= w - kCorner && pos.y() >= h - kCorner) return Qt::BottomEdge | Qt::RightEdge;
    Qt::Edges edges;
    if (pos.y() >= h - kEdge) edges |= Qt::BottomEdge;
    if (pos.x() < kEdge) edges |= Qt::LeftEdge;
    if (pos.x() >= w - kEdge) edges |= Qt::RightEdge;
    if (pos.y() < kEdge && ButtonAt(pos) == NoButtons) edges |= Qt::TopEdge;
    return edges;
}

// The caption is chosen from the border colour, the same colour TitleColor tints the title bar
// with.
QColor ThemedWindow::CaptionColor() const {
    return ToQColor(TitleCaptionColor(SkinLibrary::Instance().CurrentTheme().borderColor));
}

void ThemedWindow::ApplyTheme() {
    SkinLibrary& lib = SkinLibrary::Instance();
    QPalette pal = body_->palette();
    pal.setColor(QPalette::Window, ToQColor(lib.CurrentTheme().formColor));
    body_->setPalette(pal);
    if (menuBar_) {
        menuBar_->setFont(lib.FrameFont());
        menuBar_->update();
    }
    UpdateMargins();
    UpdateMask();
    update();
}

void ThemedWindow::UpdateMargins() {
    // The side and bottom margins are at least kEdge (3) so body_ never covers the resize zones:
    // borderWidth 2 becomes 3. The top margin is the title height.
    const int bw = std::max<int>(SkinLibrary::Instance().CurrentTheme().borderWidth, kEdge);
    layout_->setContentsMargins(bw, TitleHeight(), bw, bw);
}

// Rounds only the top corners; rows from r down stay full width. Row y is inset by r - sqrt(r² -
// dy²), rounded up. For r = 4, row 0 (dy 3.5) is inset 3 and row 3 (dy 0.5) is inset 1.
void ThemedWindow::UpdateMask() {
    // A maximized window fills the screen area, so it has no mask.
    if (maximized_) {
        clearMask();
        return;
    }
    const int r = MetricsOf(SkinLibrary::Instance().TitleLook()).cornerRadius;
    QRegion region(0, r, width(), std::max(0, height() - r));
    for (int y = 0; y < r; ++y) {
        const double dy = r - y - 0.5;
        const int inset =
            static_cast<int>(std::ceil(r - std::sqrt(std::max(0.0, r * r - dy * dy))));
        region += QRegion(inset, y, std::max(0, width() - 2 * inset), 1);
    }
    setMask(region);
}

void ThemedWindow::paintEvent(QPaintEvent*) {
    SkinLibrary& lib = SkinLibrary::Instance();
    const Theme& theme = lib.CurrentTheme();
    const Look look = lib.TitleLook();
    const LookMetrics m = MetricsOf(look);
    const QColor form = ToQColor(theme.formColor);
    const QColor title = lib.TitleColor();
    QPainter p(this);
    p.fillRect(rect(), form);

    // Frame: bevel lines in the frame colour, Border width wide, below the title bar.
    const int th = TitleHeight();
    const int bw = theme.borderWidth;
    // Line i runs from the title bar down and is inset i pixels. The outermost line is darkest,
    // and inner lines are light on the left and dark on the right and bottom, giving a raised
    // bevel.
    for (int i = 0; i < bw; ++i) {
        const QColor light = i == 0 ? form.darker(150) : form.lighter(130);
        const QColor dark = i == 0 ? form.darker(170) : form.darker(120);
        p.setPen(light);
        p.drawLine(i, th, i, height() - 1 - i);
        p.setPen(dark);
        p.drawLine(width() - 1 - i, th, width() - 1 - i, height() - 1 - i);
        p.drawLine(i, height() - 1 - i, width() - 1 - i, height() - 1 - i);
    }

    // Title bar: left and right ends, the middle stretched between them.
    const QPixmap left = lib.Tinted(Res(look, "TITLE_LEFT"), title);
    const QPixmap client = lib.Tinted(Res(look, "TITLE_CLIENT"), title);
    const QPixmap right = lib.Tinted(Res(look, "TITLE_RIGHT"), title);
    const int lw = left.width();
    const int rw = right.width();
    // The stretched middle is drawn first so the two end pieces are painted over its edges.
    p.drawPixmap(QRect(lw, 0, std::max(0, width() - lw - rw), th), client);
    p.drawPixmap(0, 0, left);
    p.drawPixmap(width() - rw, 0, right);

    // Icon and caption from the left, shortened to the room left of the buttons.
    int x = std::max(m.captionLeft, bw + 4);
    const QIcon icon = windowIcon();
    if (!icon.isNull()) {
        const int is = 16;
        p.drawPixmap(x, (th - is) / 2, icon.pixmap(is, is));
        x += is + 5;
    }
    // The caption may run up to the leftmost visible button, or to buttonRight when there are
    // none.
    int rightLimit = width() - m.buttonRight;
    for (TitleButtonFlag f : {CloseButton, MaxButton, MinButton}) {
        const QRect br = TitleButtonRect(f);
        if (!br.isNull()) rightLimit = std::min(rightLimit, br.left());
    }
    QFont font = lib.FrameFont();
    font.setBold(m.boldCaption);
    p.setFont(font);
    const QColor ink = CaptionColor();
    // A 6-pixel gap is kept before the buttons. The width is clamped to 0 so elidedText never gets
    // a negative width.
    const QRect capRect(x, 0, std::max(0, rightLimit - 6 - x), th);
    const QString caption =
        QFontMetrics(font).elidedText(windowTitle(), Qt::ElideRight, capRect.width());
    // Only a white caption gets a faint dark shadow offset by one pixel, for contrast on dark
    // title bars.
    if (ink == Qt::white) {
        p.setPen(QColor(0, 0, 0, 110));
        p.drawText(capRect.translated(1, 1), Qt::AlignLeft | Qt::AlignVCenter, caption);
    }
    p.setPen(ink);
    p.drawText(capRect, Qt::AlignLeft | Qt::AlignVCenter, caption);

    for (TitleButtonFlag f : {CloseButton, MaxButton, MinButton}) {
        const QRect br = TitleButtonRect(f);
        if (br.isNull()) continue;
        // MouseDown shows only while the pressed button is still under the pointer; dragging off
        // it shows Normal.
        const ButtonState state = pressedButton_ == f && hoverButton_ == f ? ButtonState::MouseDown
                                  : hoverButton_ == f                      ? ButtonState::MouseOn
                                                                           : ButtonState::Normal;
        p.drawPixmap(br.topLeft(), lib.Plain(ButtonRes(look, f, state)));
    }
}

void ThemedWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The mask depends on the width and height, so it is rebuilt on every resize.
    UpdateMask();
}

void ThemedWindow::UpdateCursor(const QPoint& pos) {
    const Qt::Edges e = ResizeEdgesAt(pos);
    // Combined edges other than the two bottom corners fall through to a straight cursor: Top|Left
    // gets SizeVerCursor because the vertical check comes first.
    if (e == (Qt::BottomEdge | Qt::RightEdge)) {
        setCursor(Qt::SizeFDiagCursor);
    } else if (e == (Qt::BottomEdge | Qt::LeftEdge)) {
        setCursor(Qt::SizeBDiagCursor);
    } else if (e & (Qt::BottomEdge | Qt::TopEdge)) {
        setCursor(Qt::SizeVerCursor);
    } else if (e & (Qt::LeftEdge | Qt::RightEdge)) {
        setCursor(Qt::SizeHorCursor);
    } else {
        unsetCursor();
    }
}

// A press is tested in order: title buttons, then resize zones, then the title bar for moving.
// Other mouse buttons go to QWidget.
void ThemedWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    const TitleButtonFlag b = ButtonAt(pos);
    if (b != NoButtons) {
        pressedButton_ = b;
        hoverButton_ = b;
        update();
        return;
    }
    const Qt::Edges edges = ResizeEdgesAt(pos);
    if (edges) {
        // The platform's own resize is preferred; when it is unavailable or refused, the start
        // geometry and press point are kept for mouseMoveEvent.
        if (!windowHandle() || !windowHandle()->startSystemResize(edges)) {
            manualResize_ = edges;
            resizeStart_ = geometry();
            resizePressGlobal_ = event->globalPosition().toPoint();
        }
        return;
    }
    if (pos.y() < TitleHeight()) {
        if (!windowHandle() || !windowHandle()->startSystemMove()) {
            dragging_ = true;
            // The offset is taken from the frame's top-left so that move(global - offset) keeps
            // the grab point under the pointer.
            dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
        }
    }
}

void ThemedWindow::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const QPoint global = event->globalPosition().toPoint();
    if (dragging_) {
        move(global - dragOffset_);
        return;
    }
    if (manualResize_) {
        QRect g = resizeStart_;
        const QPoint d = global - resizePressGlobal_;
        // Manual resizing never shrinks below 60 pixels wide or the title height plus 10.
        const QSize min = minimumSizeHint().expandedTo(QSize(60, TitleHeight() + 10));
        // A left or top drag is clamped against the fixed opposite edge, and a right or bottom
        // drag against the start edge, so the window cannot invert.
        if (manualResize_ & Qt::LeftEdge)
            g.setLeft(std::min(g.left() + d.x(), g.right() - min.width()));
        if (manualResize_ & Qt::RightEdge)
            g.setRight(std::max(g.right() + d.x(), g.left() + min.width()));
        if (manualResize_ & Qt::TopEdge)
            g.setTop(std::min(g.top() + d.y(), g.bottom() - min.height()));
        if (manualResize_ & Qt::BottomEdge)
            g.setBottom(std::max(g.bottom() + d.y(), g.top() + min.height()));
        setGeometry(g);
        return;
    }
    const TitleButtonFlag b = ButtonAt(pos);
    if (b != hoverButton_) {
        hoverButton_ = b;
        update();
    }
    // The cursor shape is only recomputed with no left button held, so it stays put during a
    // press.
    if (!(event->buttons() & Qt::LeftButton)) UpdateCursor(pos);
}

void ThemedWindow::mouseReleaseEvent(QMouseEvent* event) {
    // Drag and resize state end on any button release.
    dragging_ = false;
    manualResize_ = {};
    if (event->button() != Qt::LeftButton || pressedButton_ == NoButtons) return;
    const TitleButtonFlag pressed = pressedButton_;
    pressedButton_ = NoButtons;
    update();
    // An action fires only when the release is over the button that was pressed, so moving off it
    // cancels the click.
    if (ButtonAt(event->position().toPoint()) != pressed) return;
    switch (pressed) {
        case CloseButton:
            CloseRequested();
            break;
        case MaxButton:
            ToggleMaximized();
            break;
        case MinButton:
            MinimizeRequested();
            break;
        default:
            break;
    }
}

void ThemedWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // A double click on the free title area toggles maximizing, but only when a Max button is
    // shown.
    if (event->button() == Qt::LeftButton && (buttons_ & MaxButton) && pos.y() < TitleHeight() &&
        ButtonAt(pos) == NoButtons) {
        ToggleMaximized();
    }
}

void ThemedWindow::leaveEvent(QEvent* event) {
    // Clears the hover highlight when the pointer leaves, because no further move events arrive.
    if (hoverButton_ != NoButtons) {
        hoverButton_ = NoButtons;
        update();
    }
    QWidget::leaveEvent(event);
}

void ThemedWindow::changeEvent(QEvent* event) {
    // The caption and icon are painted by this widget, so changes to them need a repaint.
    if (event->type() == QEvent::WindowTitleChange || event->type() == QEvent::WindowIconChange) {
        update();
    }
    QWidget::changeEvent(event);
}

void ThemedWindow::MinimizeRequested() { showMinimized(); }

void ThemedWindow::CloseRequested() { close(); }

// Maximizing is done by hand: the normal geometry is saved and the screen's available geometry is
// filled. maximized_ is set before setGeometry so the resize's UpdateMask drops the mask. The
// explicit UpdateMask covers a geometry that does not change size.
void ThemedWindow::ToggleMaximized() {
    if (!maximized_) {
        normalGeometry_ = geometry();
        QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
        maximized_ = true;
        if (s) setGeometry(s->availableGeometry());
    } else {
        maximized_ = false;
        setGeometry(normalGeometry_);
    }
    UpdateMask();
}

}  // namespace tarnix
