// SPDX-License-Identifier: MIT
#include "theme/LookPainter.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace tarnix {

namespace {

// Resource names are matched and listed against these five looks in this order. ParseResource
// stops at the first prefix that matches.
constexpr std::array<Look, 5> kLooks = {Look::WinXP, Look::MacOS, Look::DeepBlue, Look::BlueGlass,
                                        Look::Protein};

// The prefix is copied using its view's size, so the view does not need to end in a zero.
QString Prefix(Look look) {
    return QString::fromLatin1(LookPrefix(look).data(), static_cast<int>(LookPrefix(look).size()));
}

// Rounds to the nearest integer, then clamps to 0..255. For example, 255.6 becomes 256 and then
// 255, and -3.2 becomes 0.
int Clamp255(double v) { return std::clamp(static_cast<int>(std::lround(v)), 0, 255); }

// A title-bar profile: grey level per row, built from a few key rows with linear ramps.
struct Key {
    double at;  // 0..1 of the height
    // The grey level at that point, before the look's cast is added. ReliefRows clamps the sum
    // afterwards.
    double v;
};

// Each row gets t = y/(height-1), and the keys are walked in ascending order until the first one
// at or past t. The value is interpolated between that key and the one before it. Worked example
// with the MacOS keys at height 11: row 3 has t = 0.3, which lies between {0.05, 150} and {0.5,
// 136}, so f = 0.25/0.45 ≈ 0.556 and v ≈ 142.2. A height of 1 gives the first key's value, and a
// height of 0 gives an empty vector.
std::vector<double> Profile(int height, std::initializer_list<Key> keys) {
    std::vector<Key> k(keys);
    std::vector<double> out(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const double t = height > 1 ? static_cast<double>(y) / (height - 1) : 0.0;
        double v = k.front().v;
        for (std::size_t i = 1; i < k.size(); ++i) {
            if (t <= k[i].at) {
                const double span = k[i].at - k[i - 1].at;
                // Two keys at the same point make a step; f = 1 takes the later key's value.
                const double f = span > 0 ? (t - k[i - 1].at) / span : 1.0;
                v = k[i - 1].v + (k[i].v - k[i - 1].v) * f;
                break;
            }
            // Carries the value forward so that rows past the last key keep the last key's value.
            v = k[i].v;
        }
        out[static_cast<std::size_t>(y)] = v;
    }
    return out;
}

// Colour cast of each look's relief (added to red, green, blue) so the tinted bars differ in
// hue as well as in shape.
std::array<int, 3> Cast(Look look) {
    // WinXP and MacOS fall to the default case and keep pure greys.
    switch (look) {
        case Look::DeepBlue:
            return {-16, -6, 14};
        case Look::BlueGlass:
            return {-8, 2, 8};
        case Look::Protein:
            return {-4, 6, -6};
        default:
            return {0, 0, 0};
    }
}

// Gives one grey level per row of a title bar h rows tall, shaped by each look's key rows.
std::vector<double> TitleProfile(Look look, int h) {
    std::vector<double> p;
    switch (look) {
        case Look::WinXP:
            p = Profile(h, {{0, 150},
                            {0.04, 215},
                            {0.1, 175},
                            {0.3, 132},
                            {0.65, 124},
                            {0.88, 142},
                            {0.95, 118},
                            {1.0, 88}});
            break;
        case Look::MacOS:
            // After the ramp, rows 2, 4, 6 and so on below h-1 are darkened by 5. Rows 0 and 1 and
            // the last row keep their ramp values.
            p = Profile(h, {{0, 196}, {0.05, 150}, {0.5, 136}, {0.95, 118}, {1.0, 96}});
            // Pinstripes of the brushed-metal bar.
            for (int y = 2; y < h - 1; y += 2) p[static_cast<std::size_t>(y)] -= 5;
            break;
        case Look::DeepBlue:
            p = Profile(h, {{0, 110},
                            {0.04, 185},
                            {0.12, 140},
                            {0.35, 118},
                            {0.45, 128},
                            {0.55, 112},
                            {0.85, 92},
                            {0.95, 72},
                            {1.0, 40}});
            break;
        case Look::BlueGlass:
            // The keys at 0.47 and 0.48 make a near-step. At h = 34, row 15 (t ≈ 0.455) comes out
            // at about 161 and row 16 (t ≈ 0.485) at about 116.
            p = Profile(h, {{0, 225},
                            {0.04, 190},
                            {0.47, 160},
                            {0.48, 116},
                            {0.8, 128},
                            {0.94, 150},
                            {0.97, 120},
                            {1.0, 80}});
            break;
        case Look::Protein:
            p = Profile(h, {{0, 120},
                            {0.06, 205},
                            {0.42, 150},
                            {0.5, 126},
                            {0.8, 116},
                            {0.93, 150},
                            {0.97, 120},
                            {1.0, 84}});
            break;
    }
    return p;
}

// Fills each row with one opaque color: the profile grey plus the look's cast on each channel,
// clamped. For example, DeepBlue at v = 118 gives (102, 112, 132). The rows vector must hold at
// least height entries.
QImage ReliefRows(Look look, int width, int height, const std::vector<double>& rows) {
    QImage img(width, height, QImage::Format_ARGB32_Premultiplied);
    const auto cast = Cast(look);
    for (int y = 0; y < height; ++y) {
        const double v = rows[static_cast<std::size_t>(y)];
        const QRgb c = qRgb(Clamp255(v + cast[0]), Clamp255(v + cast[1]), Clamp255(v + cast[2]));
        // Writing qRgb values straight into a premultiplied image is exact here because every
        // pixel has alpha 255.
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        std::fill(line, line + width, c);
    }
    return img;
}

// Clamps the level and uses it for all three channels; the alpha defaults to opaque.
QColor Grey(double v, int alpha = 255) {
    const int g = Clamp255(v);
    return QColor(g, g, g, alpha);
}

// Left or right end of the title bar: the rounded top corner with an outline and an inner
// highlight; outside the corner is transparent.
QImage TitleEnd(Look look, bool left) {
    const LookMetrics m = MetricsOf(look);
    const int h = m.titleHeight;
    const int r = m.cornerRadius;
    // The piece is the corner radius plus 6 pixels wide. For WinXP that is 14 by 30.
    const int w = r + 6;
    QImage img = ReliefRows(look, w, h, TitleProfile(look, h));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Outline of the window: a rounded rectangle wider than this piece, so only the corner
    // and one side edge fall inside it.
    const QRectF outer =
        left ? QRectF(0.5, 0.5, w * 3, h + r * 2) : QRectF(w - w * 3 - 0.5, 0.5, w * 3, h + r * 2);
    // The outline rectangle is three pieces wide and 2r taller than the bar, so its lower corners
    // fall below the image. For the right end with WinXP, x runs from -28.5 to 13.5, which places
    // the rounded corner at the right edge.
    QPainterPath path;
    path.addRoundedRect(outer, r, r);
    // The mask is an antialiased black fill of the outline. DestinationIn keeps the relief's
    // pixels scaled by the mask's alpha, so the area outside the corner turns transparent with a
    // soft edge.
    QImage mask(img.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter mp(&mask);
        mp.setRenderHint(QPainter::Antialiasing);
        mp.fillPath(path, Qt::black);
    }
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, mask);
    // Normal blending is restored so the outline strokes are drawn over the masked relief.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The outline grey is 92 for MacOS, 40 for DeepBlue and 70 for the other looks.
    const double edge = look == Look::MacOS ? 92 : (look == Look::DeepBlue ? 40 : 70);
    p.setPen(QPen(Grey(edge), 1.0));
    p.drawPath(path);
    QPainterPath inner;
    // A translucent near-white line one pixel inside the outline, using a radius one smaller.
    inner.addRoundedRect(outer.adjusted(1, 1, -1, -1), r - 1, r - 1);
    p.setPen(QPen(Grey(235, 150), 1.0));
    p.drawPath(inner);
    return img;
}

// A 16-pixel-wide middle slice with the same row profile as the ends. Row 0 gets the outline grey
// and row 1 the translucent highlight, so it lines up with the top edge drawn on the end pieces.
QImage TitleClient(Look look) {
    const int h = MetricsOf(look).titleHeight;
    QImage img = ReliefRows(look, 16, h, TitleProfile(look, h));
    QPainter p(&img);
    p.setPen(Grey(look == Look::DeepBlue ? 40 : 70));
    p.drawLine(0, 0, 15, 0);
    p.setPen(Grey(235, 150));
    p.drawLine(0, 1, 15, 1);
    return img;
}

// Plus is drawn only for the MacOS maximize button.
enum class Glyph { Close, Max, Min, Plus };

// The painter is saved and restored, so the caller's pen, brush and hints are unchanged
// afterwards. Close draws both diagonals with round caps, and Plus draws a flat-capped cross
// through the center.
void DrawGlyph(QPainter& p, Glyph g, const QRectF& r, const QColor& color, double width) {
    QPen pen(color, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    switch (g) {
        case Glyph::Close:
            pen.setCapStyle(Qt::RoundCap);
            p.setPen(pen);
            p.drawLine(r.topLeft(), r.bottomRight());
            p.drawLine(r.topRight(), r.bottomLeft());
            break;
        case Glyph::Max: {
            // Max draws its box at half the stroke width (at least 1) and then fills a full-width
            // bar along the top edge.
            p.setPen(QPen(color, std::max(1.0, width / 2)));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
            p.fillRect(QRectF(r.left(), r.top(), r.width(), width), color);
            break;
        }
        case Glyph::Min:
            // Min is a bar three quarters of the box wide, resting on its bottom edge.
            p.fillRect(QRectF(r.left(), r.bottom() - width, r.width() * 0.75, width), color);
            break;
        case Glyph::Plus:
            pen.setCapStyle(Qt::FlatCap);
            p.setPen(pen);
            p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
            p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
            break;
    }
    p.restore();
}

// A fully transparent canvas, so everything outside the drawn shape stays see-through.
QImage Blank(QSize s) {
    QImage img(s, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// Any state other than 1 or 2 returns the color unchanged.
QColor Shade(const QColor& c, int state) {
    // 0 normal, 1 mouse on, 2 mouse down
    if (state == 1) return c.lighter(118);
    if (state == 2) return c.darker(125);
    return c;
}

// Close is red and the other buttons are blue. All three gradient stops are shaded by the state.
QImage WinXPButton(TitleButton b, int state) {
    const QSize s = MetricsOf(Look::WinXP).titleButton;
    QImage img = Blank(s);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const bool close = b == TitleButton::Close;
    QColor top = close ? QColor(238, 146, 116) : QColor(116, 160, 252);
    QColor mid = close ? QColor(214, 82, 46) : QColor(52, 112, 238);
    QColor bot = close ? QColor(186, 48, 18) : QColor(28, 78, 212);
    top = Shade(top, state);
    mid = Shade(mid, state);
    bot = Shade(bot, state);
    const QRectF r(0.5, 0.5, s.width() - 1, s.height() - 1);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(0.45, mid);
    g.setColorAt(1, bot);
    p.setPen(QPen(QColor(255, 255, 255, 235), 1));
    p.setBrush(g);
    p.drawRoundedRect(r, 3, 3);
    // Soft light in the lower right, as on glossy buttons.
    QRadialGradient glow(r.bottomRight() - QPointF(4, 4), s.width() * 0.7);
    // A pressed button gets a much fainter glow, with alpha 20 instead of 70.
    glow.setColorAt(0, QColor(255, 255, 255, state == 2 ? 20 : 70));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 2, 2);
    const double off = state == 2 ? 1 : 0;
    // The glyph box is inset 6 pixels and moves 1 pixel down and right when pressed. On the 21x21
    // button it is 9x9 at (6,6), or at (7,7) when pressed.
    const QRectF gr = QRectF(6 + off, 6 + off, s.width() - 12, s.height() - 12);
    const Glyph gl = b == TitleButton::Close ? Glyph::Close
                     : b == TitleButton::Max ? Glyph::Max
                                             : Glyph::Min;
    // The close cross gets a 2.4-pixel stroke; the other glyphs get 2.0.
    DrawGlyph(p, gl, gl == Glyph::Max ? gr.adjusted(0, 0, 0, 0) : gr, Qt::white, close ? 2.4 : 2.0);
    return img;
}

// Draws a colored ball per button. A press darkens both the ball and its rim.
QImage MacButton(TitleButton b, int state) {
    const QSize s = MetricsOf(Look::MacOS).titleButton;
    QImage img = Blank(s);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QColor base, rim;
    switch (b) {
        case TitleButton::Close:
            base = QColor(255, 96, 88);
            rim = QColor(206, 62, 52);
            break;
        case TitleButton::Min:
            base = QColor(255, 190, 46);
            rim = QColor(212, 150, 22);
            break;
        case TitleButton::Max:
            base = QColor(42, 202, 66);
            rim = QColor(26, 152, 44);
            break;
    }
    if (state == 2) {
        base = base.darker(125);
        rim = rim.darker(120);
    }
    const QRectF r(0.5, 0.5, s.width() - 1, s.height() - 1);
    // The radial center sits 20% of the height below the middle. For 15x15, the center is (7.5,
    // 10.3) and the radius is about 8.7.
    QRadialGradient g(r.center() + QPointF(0, r.height() * 0.2), r.width() * 0.62);
    g.setColorAt(0, base.lighter(125));
    g.setColorAt(0.7, base);
    g.setColorAt(1, rim);
    p.setPen(QPen(rim.darker(115), 1));
    p.setBrush(g);
    p.drawEllipse(r);
    // Glass highlight on the upper half.
    QLinearGradient hl(r.topLeft(), QPointF(r.left(), r.center().y()));
    hl.setColorAt(0, QColor(255, 255, 255, 200));
    hl.setColorAt(1, QColor(255, 255, 255, 10));
    p.setPen(Qt::NoPen);
    p.setBrush(hl);
    p.drawEllipse(
        QRectF(r.left() + r.width() * 0.2, r.top() + 1, r.width() * 0.6, r.height() * 0.45));
    // A glyph appears only when the mouse is on the button or pressing it; the normal state shows
    // the plain ball.
    if (state > 0) {
        const QColor ink(80, 20, 10, 200);
        const QRectF gr = r.adjusted(4, 4, -4, -4);
        const Glyph gl = b == TitleButton::Close ? Glyph::Close
                         : b == TitleButton::Max ? Glyph::Plus
                                                 : Glyph::Min;
        if (gl == Glyph::Min) {
            // Here Min is a 1.5-pixel bar through the vertical center across the whole box. For
            // 15x15 the box is 6x6 at (4.5, 4.5), so the bar spans y 6.75 to 8.25.
            p.fillRect(QRectF(gr.left(), gr.center().y() - 0.75, gr.width(), 1.5), ink);
        } else {
            DrawGlyph(p, gl, gr, ink, 1.5);
        }
    }
    return img;
}

QImage DeepBlueButton(TitleButton b, int state) {
    const QSize s = MetricsOf(Look::DeepBlue).titleButton;
    QImage img = Blank(s);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Close turns red only on hover or press, and hover lightens only the non-red buttons.
    const bool hotClose = b == TitleButton::Close && state > 0;
    QColor top = hotClose ? QColor(214, 80, 80) : QColor(78, 110, 196);
    QColor bot = hotClose ? QColor(120, 18, 24) : QColor(12, 24, 78);
    if (state == 1 && !hotClose) {
        top = top.lighter(120);
        bot = bot.lighter(150);
    }
    if (state == 2) {
        // A press swaps the two colors, which inverts the gradient.
        std::swap(top, bot);
    }
    const QRectF r(0.5, 0.5, s.width() - 1, s.height() - 1);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(0.5, top.darker(140));
    // Stops at 0.5 and 0.51 give a hard break at half height between the darkened top and the
    // lightened bottom.
    g.setColorAt(0.51, bot.lighter(130));
    g.setColorAt(1, bot);
    p.setPen(QPen(state == 1 ? QColor(170, 210, 255) : QColor(132, 164, 228), 1));
    p.setBrush(g);
    p.drawRoundedRect(r, 3, 3);
    p.setPen(QPen(QColor(255, 255, 255, 60), 1));
    p.drawLine(QPointF(3, 1.5), QPointF(s.width() - 3, 1.5));
    const double off = state == 2 ? 1 : 0;
    // For the 21x17 button the glyph box is 10x8.
    const QRectF gr(5.5 + off, 4.5 + off, s.width() - 11, s.height() - 9);
    const Glyph gl = b == TitleButton::Close ? Glyph::Close
                     : b == TitleButton::Max ? Glyph::Max
                                             : Glyph::Min;
    DrawGlyph(p, gl, gr, state == 1 ? Qt::white : QColor(206, 226, 255), 2.0);
    return img;
}

QImage BlueGlassButton(TitleButton b, int state) {
    const QSize s = MetricsOf(Look::BlueGlass).titleButton;
    QImage img = Blank(s);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const bool hotClose = b == TitleButton::Close && state > 0;
    // The upper pair of colors runs from 0 to 0.48 and the lower pair from 0.5 to 1, giving two
    // distinct halves. A press darkens all four colors.
    QColor hiTop = hotClose ? QColor(255, 228, 226) : QColor(238, 248, 255);
    QColor hiBot = hotClose ? QColor(250, 170, 166) : QColor(192, 224, 252);
    QColor loTop = hotClose ? QColor(226, 90, 84) : QColor(128, 188, 244);
    QColor loBot = hotClose ? QColor(246, 160, 150) : QColor(176, 220, 255);
    if (state == 1 && !hotClose) {
        loTop = QColor(96, 176, 255);
        loBot = QColor(160, 226, 255);
    }
    if (state == 2) {
        hiTop = hiTop.darker(115);
        hiBot = hiBot.darker(120);
        loTop = loTop.darker(125);
        loBot = loBot.darker(115);
    }
    const QRectF r(0.5, 0.5, s.width() - 1, s.height() - 1);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, hiTop);
    g.setColorAt(0.48, hiBot);
    g.setColorAt(0.5, loTop);
    g.setColorAt(1, loBot);
    p.setPen(QPen(hotClose ? QColor(170, 40, 40) : QColor(52, 102, 176), 1));
    p.setBrush(g);
    p.drawRoundedRect(r, 5, 5);
    p.setPen(QPen(QColor(255, 255, 255, 170), 1));
    p.setBrush(Qt::NoBrush);
    // A translucent white inner outline one pixel inside the border.
    p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 4, 4);
    const double off = state == 2 ? 1 : 0;
    // The glyph box is inset 5 pixels, so the 19x18 button gets a 9x8 box.
    const QRectF gr(5 + off, 5 + off, s.width() - 10, s.height() - 10);
    const Glyph gl = b == TitleButton::Close ? Glyph::Close
                     : b == TitleButton::Max ? Glyph::Max
                                             : Glyph::Min;
    DrawGlyph(p, gl, gr, hotClose ? QColor(120, 10, 10) : QColor(22, 52, 112), 2.0);
    return img;
}

QImage ProteinButton(TitleButton b, int state) {
    const QSize s = MetricsOf(Look::Protein).titleButton;
    QImage img = Blank(s);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QColor ink;
    switch (b) {
        case TitleButton::Close:
            ink = QColor(206, 58, 36);
            break;
        case TitleButton::Max:
            ink = QColor(34, 140, 64);
            break;
        case TitleButton::Min:
            ink = QColor(206, 140, 16);
            break;
    }
    // A neutral pill by default. Hover tints its lower part with a lightened version of the
    // button's ink, and a press puts the darker grey on top.
    QColor top(252, 252, 252), bot(196, 201, 208);
    if (state == 1) {
        top = QColor(255, 255, 255);
        bot = ink.lighter(160);
    } else if (state == 2) {
        top = QColor(186, 190, 196);
        bot = QColor(232, 234, 238);
    }
    const QRectF r(0.5, 0.5, s.width() - 1, s.height() - 1);
    // A radius of half the height gives fully round ends. For 24x15 the rectangle is 23x14 with a
    // radius of 7.
    const double rad = r.height() / 2;
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(0.5, top.darker(108));
    g.setColorAt(0.55, bot.darker(104));
    g.setColorAt(1, bot.lighter(110));
    p.setPen(QPen(QColor(88, 92, 100, 220), 1));
    p.setBrush(g);
    p.drawRoundedRect(r, rad, rad);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 150));
    p.drawRoundedRect(QRectF(r.left() + 3, r.top() + 1.5, r.width() - 6, r.height() * 0.38), 3, 3);
    const double off = state == 2 ? 1 : 0;
    // The glyph box is a square of side height - 7, centered horizontally. For 24x15 it is 8x8 at
    // (8, 3.5).
    const double gh = s.height() - 7;
    const QRectF gr(s.width() / 2.0 - gh / 2 + off, 3.5 + off, gh, gh);
    const Glyph gl = b == TitleButton::Close ? Glyph::Close
                     : b == TitleButton::Max ? Glyph::Max
                                             : Glyph::Min;
    DrawGlyph(p, gl, gr, ink, gl == Glyph::Max ? 1.6 : 1.8);
    return img;
}

// Push button relief: a rounded shape whose greys take the Buttons color.
QImage ButtonRelief(Look look, int state) {
    // A 36x24 image in greys only. Lift adds 14 on hover and subtracts 16 on press at every stop;
    // for example, the WinXP top grey goes from 196 to 210 on hover.
    const QSize s(36, 24);
    QImage img = Blank(s);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0.5, 0.5, s.width() - 1, s.height() - 1);
    const double lift = state == 1 ? 14 : (state == 2 ? -16 : 0);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    double radius = 3;
    QColor rim = Grey(70);
    switch (look) {
        case Look::WinXP:
            g.setColorAt(0, Grey(196 + lift));
            g.setColorAt(0.85, Grey(136 + lift));
            g.setColorAt(1, Grey(112 + lift));
            rim = Grey(60);
            break;
        case Look::MacOS:
            radius = 11;
            g.setColorAt(0, Grey(200 + lift));
            g.setColorAt(0.49, Grey(150 + lift));
            g.setColorAt(0.5, Grey(128 + lift));
            g.setColorAt(1, Grey(176 + lift));
            rim = Grey(80);
            break;
        case Look::DeepBlue:
            radius = 2;
            g.setColorAt(0, Grey(168 + lift));
            g.setColorAt(0.5, Grey(126 + lift));
            g.setColorAt(1, Grey(92 + lift));
            rim = Grey(40);
            break;
        case Look::BlueGlass:
            radius = 6;
            g.setColorAt(0, Grey(206 + lift));
            g.setColorAt(0.47, Grey(168 + lift));
            g.setColorAt(0.5, Grey(122 + lift));
            g.setColorAt(1, Grey(150 + lift));
            rim = Grey(66);
            break;
        case Look::Protein:
            radius = 11;
            g.setColorAt(0, Grey(150 + lift));
            g.setColorAt(0.5, Grey(124 + lift));
            g.setColorAt(1, Grey(170 + lift));
            rim = Grey(72);
            break;
    }
    p.setPen(QPen(rim, 1));
    p.setBrush(g);
    p.drawRoundedRect(r, radius, radius);
    // The inner highlight is dimmer on a pressed button, with alpha 60 instead of 150.
    p.setPen(QPen(Grey(240, state == 2 ? 60 : 150), 1));
    p.setBrush(Qt::NoBrush);
    // The inner radius is at least 1, so DeepBlue's radius of 2 becomes 1.
    p.drawRoundedRect(r.adjusted(1, 1, -1, -1), std::max(1.0, radius - 1),
                      std::max(1.0, radius - 1));
    // Only Protein gets the translucent white band across its upper part.
    if (look == Look::Protein) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 130));
        p.drawRoundedRect(QRectF(6, 2, s.width() - 12, 8), 4, 4);
    }
    return img;
}

QImage MacMenuBar() {
    // The gradient fills the whole image, so it needs no clearing first. A white row is drawn at
    // the top and a grey row at the bottom.
    QImage img(8, 22, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, 22);
    g.setColorAt(0, QColor(253, 253, 253));
    g.setColorAt(0.5, QColor(240, 240, 240));
    g.setColorAt(1, QColor(226, 226, 226));
    p.fillRect(img.rect(), g);
    p.setPen(QColor(255, 255, 255));
    p.drawLine(0, 0, 7, 0);
    p.setPen(QColor(168, 168, 168));
    p.drawLine(0, 21, 7, 21);
    return img;
}

QImage MacMenuSelect() {
    // A 16x22 blue gradient strip with a lighter top row and a darker bottom row.
    QImage img(16, 22, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, 22);
    g.setColorAt(0, QColor(112, 160, 244));
    g.setColorAt(0.5, QColor(62, 118, 226));
    g.setColorAt(1, QColor(38, 92, 210));
    p.fillRect(img.rect(), g);
    p.setPen(QColor(150, 188, 250));
    p.drawLine(0, 0, 15, 0);
    p.setPen(QColor(28, 70, 170));
    p.drawLine(0, 21, 15, 21);
    return img;
}

// The name must start with a look's prefix followed by an underscore. The first look in kLooks
// that matches decides the result, and the rest of the name becomes the part. It returns true only
// when the part is in that look's list. The look and part are set even when it returns false.
bool ParseResource(const QString& name, Look& look, QString& part) {
    for (Look l : kLooks) {
        const QString prefix = Prefix(l) + QLatin1Char('_');
        if (name.startsWith(prefix)) {
            look = l;
            part = name.mid(prefix.size());
            return LookParts(l).contains(part);
        }
    }
    return false;
}

}  // namespace

LookMetrics MetricsOf(Look look) {
    // Any field a case does not set keeps its LookMetrics default. For example, only MacOS and
    // Protein set boldCaption, and WinXP never sets buttonSlice.
    LookMetrics m;
    switch (look) {
        case Look::WinXP:
            m.titleHeight = 30;
            m.titleButton = QSize(21, 21);
            m.buttonGap = 2;
            m.buttonRight = 5;
            m.cornerRadius = 8;
            m.selectFill = QColor(49, 106, 197);
            m.selectFrame = QColor(30, 74, 160);
            m.selectText = Qt::white;
            m.popupBack = QColor(255, 255, 255);
            m.popupText = Qt::black;
            break;
        case Look::MacOS:
            m.titleHeight = 27;
            m.titleButton = QSize(15, 15);
            m.buttonGap = 6;
            m.buttonRight = 9;
            m.cornerRadius = 6;
            m.boldCaption = false;
            m.selectFill = QColor(56, 117, 215);
            m.selectFrame = QColor(40, 92, 190);
            m.selectText = Qt::white;
            m.popupBack = QColor(246, 246, 246);
            m.popupText = Qt::black;
            m.buttonSlice = 11;
            break;
        case Look::DeepBlue:
            m.titleHeight = 31;
            m.titleButton = QSize(21, 17);
            m.buttonGap = 2;
            m.buttonRight = 6;
            m.cornerRadius = 5;
            m.selectFill = QColor(28, 48, 118);
            m.selectFrame = QColor(110, 150, 230);
            m.selectText = Qt::white;
            m.popupBack = QColor(232, 238, 250);
            m.popupText = QColor(10, 20, 70);
            m.buttonSlice = 5;
            break;
        case Look::BlueGlass:
            m.titleHeight = 34;
            m.titleButton = QSize(19, 18);
            m.buttonGap = 3;
            m.buttonRight = 8;
            m.cornerRadius = 10;
            m.selectFill = QColor(196, 228, 255);
            m.selectFrame = QColor(78, 148, 220);
            m.selectText = QColor(10, 30, 80);
            m.popupBack = QColor(244, 250, 255);
            m.popupText = QColor(10, 30, 80);
            m.buttonSlice = 7;
            break;
        case Look::Protein:
            m.titleHeight = 30;
            m.titleButton = QSize(24, 15);
            m.buttonGap = 3;
            m.buttonRight = 8;
            m.cornerRadius = 9;
            m.boldCaption = false;
            m.selectFill = QColor(255, 228, 168);
            m.selectFrame = QColor(206, 150, 56);
            m.selectText = QColor(60, 30, 0);
            m.popupBack = QColor(250, 250, 246);
            m.popupText = Qt::black;
            m.buttonSlice = 11;
            break;
    }
    return m;
}

QStringList LookParts(Look look) {
    // Every look gets 3 title pieces, 9 title buttons (three buttons in three states) and 3
    // push-button states, which is 15 parts. MacOS adds two menu parts, making 17.
    QStringList parts = {"TITLE_LEFT", "TITLE_CLIENT", "TITLE_RIGHT"};
    for (const char* b : {"CLOSE", "MAX", "MIN"}) {
        for (const char* s : {"NORMAL", "MOUSEON", "MOUSEDOWN"}) {
            // This produces names such as TITLEBTN_MAX_MOUSEDOWN.
            parts << QStringLiteral("TITLEBTN_%1_%2").arg(QLatin1String(b), QLatin1String(s));
        }
    }
    parts << "BUTTON_NORMAL"
          << "BUTTON_MOUSEON"
          << "BUTTON_MOUSEDOWN";
    if (look == Look::MacOS)
        parts << "MENU_BAR"
              << "MENU_SELECT";
    return parts;
}

QStringList AllLookResourceNames() {
    // With four looks at 15 parts and MacOS at 17, this gives 77 names.
    QStringList names;
    for (Look l : kLooks) {
        for (const QString& part : LookParts(l)) names << Prefix(l) + QLatin1Char('_') + part;
    }
    return names;
}

bool IsReliefResource(const QString& resourceName) {
    Look look;
    QString part;
    if (!ParseResource(resourceName, look, part)) return false;
    // TITLEBTN_ parts do not start with TITLE_, so the title buttons and the menu parts count as
    // non-relief. Only the three title pieces and the push-button states qualify.
    return part.startsWith(QLatin1String("TITLE_")) || part.startsWith(QLatin1String("BUTTON_"));
}

QImage PaintLookResource(const QString& resourceName) {
    Look look;
    QString part;
    // An unknown or mismatched name yields a null image.
    if (!ParseResource(resourceName, look, part)) return {};
    if (part == QLatin1String("TITLE_LEFT")) return TitleEnd(look, true);
    if (part == QLatin1String("TITLE_RIGHT")) return TitleEnd(look, false);
    if (part == QLatin1String("TITLE_CLIENT")) return TitleClient(look);
    if (part == QLatin1String("MENU_BAR")) return MacMenuBar();
    if (part == QLatin1String("MENU_SELECT")) return MacMenuSelect();
    // Only the MOUSEDOWN and MOUSEON suffixes change the state; every other part is drawn in the
    // normal state 0.
    const auto stateOf = [](const QString& s) {
        return s.endsWith(QLatin1String("MOUSEDOWN")) ? 2
               : s.endsWith(QLatin1String("MOUSEON")) ? 1
                                                      : 0;
    };
    const int state = stateOf(part);
    if (part.startsWith(QLatin1String("BUTTON_"))) return ButtonRelief(look, state);
    // Close is assumed unless the part names MAX or MIN.
    TitleButton b = TitleButton::Close;
    if (part.startsWith(QLatin1String("TITLEBTN_MAX"))) b = TitleButton::Max;
    if (part.startsWith(QLatin1String("TITLEBTN_MIN"))) b = TitleButton::Min;
    switch (look) {
        case Look::WinXP:
            return WinXPButton(b, state);
        case Look::MacOS:
            return MacButton(b, state);
        case Look::DeepBlue:
            return DeepBlueButton(b, state);
        case Look::BlueGlass:
            return BlueGlassButton(b, state);
        case Look::Protein:
            return ProteinButton(b, state);
    }
    // Reached only for a look value outside the five cases.
    return {};
}

QImage TintRelief(const QImage& relief, const QColor& color) {
    // Converting to straight ARGB32 gives unpremultiplied channels, so the blend works on the true
    // colors. Each pixel's alpha is copied unchanged.
    QImage out = relief.convertToFormat(QImage::Format_ARGB32);
    const int tint[3] = {color.red(), color.green(), color.blue()};
    // An overlay blend: greys below 128 multiply with the tint and lighter greys screen with it.
    // For g = 100 and t = 200 the result is 156, and for g = 200 and t = 100 it is 189. A mid grey
    // of 128 with t = 100 gives 101, which is close to the tint itself.
    const auto overlay = [](int g, int t) {
        return g < 128 ? (2 * g * t) / 255 : 255 - (2 * (255 - g) * (255 - t)) / 255;
    };
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb px = line[x];
            line[x] = qRgba(overlay(qRed(px), tint[0]), overlay(qGreen(px), tint[1]),
                            overlay(qBlue(px), tint[2]), qAlpha(px));
        }
    }
    return out;
}

}  // namespace tarnix
