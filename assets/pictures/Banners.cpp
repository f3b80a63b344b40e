// SPDX-License-Identifier: MIT
#include "Banners.h"

#include <cmath>
#include <string_view>

#include "PixelFont.h"

namespace tarnix::pictures {
namespace {

// Each banner pixel is the average of 3 × 3 = 9 samples, fewer than the 8 × 8 used for the
// smileys, since a 468 × 60 banner already has many pixels.
constexpr int kSamples = 3;
constexpr float kW = kBannerWidth;
constexpr float kH = kBannerHeight;

// This uses the same test as Canvas::RoundRect: the point is clamped into the rectangle shrunk by
// r, and it is inside if it lies within r of that clamped point. For the button box 352..456 ×
// 15..45 with r = 15, the point (353, 16) clamps to (367, 30), which is about 20.5 away, so the
// corner stays empty.
bool InRoundRect(float x, float y, float x0, float y0, float x1, float y1, float r) {
    if (x < x0 || x >= x1 || y < y0 || y >= y1) return false;
    float cx = std::fmin(std::fmax(x, x0 + r), x1 - r);
    float cy = std::fmin(std::fmax(y, y0 + r), y1 - r);
    return std::hypot(x - cx, y - cy) <= r;
}

// The gradient parameter (x + slant·y)/(kW + slant·kH) is 0 at the top-left corner and 1 at the
// bottom-right. With slant 0.5, the bottom-left point (0, 60) gets 30/498 ≈ 0.06, so a larger
// slant tilts the colour bands further from vertical.
void Background(Canvas& c, Rgba from, Rgba to, float slant) {
    c.Fill([](float, float) { return true; },
           [=](float x, float y) { return Mix(from, to, (x + slant * y) / (kW + slant * kH)); }, 0,
           0, kW, kH);
}

// A band of colour below a sine line across the whole banner.
void Wave(Canvas& c, float base, float amplitude, float period, float phase, Rgba colour) {
    // The box starts at base − amplitude because that is the highest point the sine edge can
    // reach, and it runs down to the bottom of the banner.
    c.Fill([=](float x, float y) { return y >= base + amplitude * std::sin(x / period + phase); },
           [colour](float, float) { return colour; }, 0, base - amplitude, kW, kH);
}

void Lettering(Canvas& c, std::string_view text, float x, float y, float scale, Rgba colour,
               Rgba shadow) {
    // The shadow is offset two thirds of a font pixel down and to the right, and it is drawn first
    // so the letters are painted over it.
    DrawText(c, text, x + scale * 0.67f, y + scale * 0.67f, scale, shadow);
    DrawText(c, text, x, y, scale, colour);
}

void Frame(Canvas& c, Rgba colour) {
    // Only the colour is given, so Fill runs this test over every sample of the canvas to leave a
    // 1-pixel border.
    c.Fill([](float x, float y) { return x < 1 || x >= kW - 1 || y < 1 || y >= kH - 1; }, colour);
}

void Star(Canvas& c, Point centre, float outer, Rgba colour) {
    std::vector<Point> pts;
    // The ten points alternate between the outer radius and 0.45 of it, 36° (0.6283 rad) apart.
    // They start at −90°, which is the top because y grows downward, so the first point is the
    // upper tip of a five-pointed star.
    for (int i = 0; i < 10; ++i) {
        float r = i % 2 == 0 ? outer : outer * 0.45f;
        float a = -1.5708f + i * 0.6283f;
        pts.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
    }
    c.Polygon(pts, colour);
}

void Bubble(Canvas& c, float x0, float y0, float x1, float y1, std::vector<Point> tail,
            Rgba colour) {
    // The shadow copy of the bubble and its tail is offset by (2, 2) at 25% black and drawn first,
    // so only its lower-right edge shows.
    std::vector<Point> shadowTail = tail;
    for (Point& p : shadowTail) p = {p.x + 2, p.y + 2};
    c.RoundRect(x0 + 2, y0 + 2, x1 + 2, y1 + 2, 9, Hex(0x000000, 0.25f));
    c.Polygon(shadowTail, Hex(0x000000, 0.25f));
    c.RoundRect(x0, y0, x1, y1, 9, colour);
    c.Polygon(tail, colour);
}

void ChatBanner(Canvas& c) {
    Background(c, Hex(0x123A8C), Hex(0x1AA3B8), 0.5f);
    // x + y is constant along each diagonal, so fmod(x + y, 40) < 12 gives faint stripes 12 units
    // wide that repeat every 40.
    c.Fill([](float x, float y) { return std::fmod(x + y, 40.0f) < 12; }, Hex(0xFFFFFF, 0.06f));
    Bubble(c, 14, 8, 64, 38, {{24, 36}, {34, 36}, {19, 49}}, Hex(0xFFFFFF));
    // The three dots sit at y = 23, the vertical middle of the first bubble (8..38).
    for (float x : {28.0f, 39.0f, 50.0f}) c.Disc({x, 23}, 2.7f, Hex(0x1A5FA8));
    Bubble(c, 46, 24, 88, 50, {{72, 48}, {80, 48}, {85, 57}}, Hex(0xFFD23F));
    Lettering(c, "TARNIXCHAT", 104, 8, 3, Hex(0xFFFFFF), Hex(0x0A2050, 0.7f));
    Lettering(c, "TALK - SEE - SHARE", 105, 38, 2, Hex(0xCFEFFF), Hex(0x0A2050, 0.6f));
    // The radius 15 is half the 30-pixel height, so the button has round ends. Its gradient t = (y
    // − 15)/30 runs from 0 at the top to 1 at the bottom.
    c.Fill([](float x, float y) { return InRoundRect(x, y, 352, 15, 456, 45, 15); },
           [](float, float y) { return Mix(Hex(0xFFB547), Hex(0xFF6A00), (y - 15) / 30); }, 352, 15,
           456, 45);
    float w = TextWidth("JOIN NOW", 2);
    // The text is centred on x = 404, the midpoint of 352..456.
    Lettering(c, "JOIN NOW", 404 - w / 2, 23, 2, Hex(0xFFFFFF), Hex(0x9C3A00, 0.7f));
    // The frame is drawn last so it lies over every shape that reaches the edge.
    Frame(c, Hex(0x0B2558));
}

void VoiceBanner(Canvas& c) {
    // This is a plain vertical gradient: t = y/kH goes from 0 at the top to 1 at the bottom.
    c.Fill([](float, float) { return true; },
           [](float, float y) { return Mix(Hex(0xFF9A3C), Hex(0xC2185B), y / kH); }, 0, 0, kW, kH);
    Wave(c, 44, 4, 30, 0, Hex(0x8E0E4A, 0.5f));
    Wave(c, 51, 3, 22, 1, Hex(0x5E0836, 0.6f));
    // Microphone with its holder and sound waves.
    const Rgba white = Hex(0xF7F7F7);
    // The rounded body is the microphone head, the three grey lines are its grille, and the curve,
    // the stem and the base form the holder.
    c.RoundRect(22, 7, 38, 34, 8, white);
    for (float y : {14.0f, 19.0f, 24.0f}) c.Stroke({{25, y}, {35, y}}, 1.3f, Hex(0xB4B4B4));
    c.Curve({16, 23}, {30, 49}, {44, 23}, 2.4f, white);
    c.Stroke({{30, 36}, {30, 46}}, 2.4f, white);
    c.Stroke({{23, 47}, {37, 47}}, 2.8f, white);
    // The farther sound wave is drawn wider and fainter than the nearer one.
    c.Curve({48, 12}, {57, 21}, {48, 30}, 2.2f, Hex(0xFFFFFF, 0.85f));
    c.Curve({54, 6}, {67, 21}, {54, 36}, 2.2f, Hex(0xFFFFFF, 0.6f));
    Lettering(c, "VOICE ROOMS ARE OPEN", 78, 8, 3, Hex(0xFFFFFF), Hex(0x7A0030, 0.7f));
    Lettering(c, "SPEAK UP - EVERYONE HEARS YOU", 79, 38, 2, Hex(0xFFE9C2), Hex(0x5E0836, 0.7f));
    Frame(c, Hex(0x6E0A3A));
}

void WebcamBanner(Canvas& c) {
    // The three waves sit lower and lighter one after another, and each is drawn over the last.
    c.Fill([](float, float) { return true; }, Hex(0x0E6B5C));
    Wave(c, 20, 6, 40, 0, Hex(0x13876F));
    Wave(c, 34, 5, 33, 2, Hex(0x1FA37F));
    Wave(c, 47, 4, 25, 4, Hex(0x35BF8C));
    const Rgba body = Hex(0xF4F4F4);
    // The camera's shadow is offset by (2, 2) and drawn before the top bump and the body.
    c.RoundRect(16, 18, 64, 48, 6, Hex(0x000000, 0.25f));
    c.RoundRect(22, 11, 36, 19, 2, body);
    c.RoundRect(14, 16, 62, 46, 6, body);
    // The concentric lens discs go from largest to smallest, so each one covers the middle of the
    // one before. A white highlight and a red light follow.
    c.Disc({40, 31}, 11, Hex(0x2E3440));
    c.Disc({40, 31}, 8, Hex(0x4C6A92));
    c.Disc({40, 31}, 4.5f, Hex(0x0F1720));
    c.Disc({37, 28}, 1.8f, Hex(0xFFFFFF, 0.8f));
    c.Disc({55, 21}, 2.2f, Hex(0xFF3B3B));
    Lettering(c, "WEBCAM CHAT 24/7", 80, 8, 3, Hex(0xFFFFFF), Hex(0x053B32, 0.7f));
    Lettering(c, "SEE WHO YOU ARE TALKING TO", 81, 38, 2, Hex(0xE6FFF5), Hex(0x053B32, 0.7f));
    Frame(c, Hex(0x064A3F));
}

void FriendsBanner(Canvas& c) {
    Background(c, Hex(0x5B2A86), Hex(0x9B3FB5), 2.0f);
    // Soft bubbles at fixed pseudo-random places so every build draws the same picture.
    unsigned seed = 12345;
    auto next = [&seed](float lo, float hi) {
        seed = seed * 1103515245u + 12345u;
        return lo + (hi - lo) * static_cast<float>((seed >> 8) & 0xFFFF) / 65535.0f;
    };
    for (int i = 0; i < 16; ++i) {
        // The initializers of one declaration run in order, so x, y and r always take successive
        // values from the sequence. x starts at 70, which keeps the bubbles off the figures on the
        // left.
        float x = next(70, kW), y = next(0, kH), r = next(4, 16);
        c.Disc({x, y}, r, Hex(0xFFFFFF, 0.08f));
    }
    // Each figure is a head disc of radius 6·size with an ellipse body centred 27·size below the
    // top. For size 1 and top 8, the head covers y 8..20 and the body ellipse covers 22..48, and
    // the box starts at its top edge, 22.
    auto person = [&c](float cx, float top, float size, Rgba colour) {
        c.Disc({cx, top + 6 * size}, 6 * size, colour);
        c.Fill(
            [=](float x, float y) {
                float dx = (x - cx) / (11 * size), dy = (y - (top + 27 * size)) / (13 * size);
                return dx * dx + dy * dy <= 1;
            },
            [colour](float, float) { return colour; }, cx - 11 * size, top + 14 * size,
            cx + 11 * size, kH);
    };
    // The two side figures are smaller and paler and are drawn first, so the centre figure
    // overlaps them.
    person(22, 14, 0.85f, Hex(0xD7B8F0));
    person(58, 14, 0.85f, Hex(0xD7B8F0));
    person(40, 8, 1.0f, Hex(0xFFFFFF));
    Lettering(c, "INVITE YOUR FRIENDS", 84, 8, 3, Hex(0xFFFFFF), Hex(0x2E0F4A, 0.7f));
    Lettering(c, "ROOMS ARE MORE FUN TOGETHER", 85, 38, 2, Hex(0xF3D9FF), Hex(0x2E0F4A, 0.7f));
    Star(c, {441, 30}, 15, Hex(0xFFD23F));
    Frame(c, Hex(0x3A1560));
}

}  // namespace

// Any n outside 1..4 returns the canvas untouched, which is fully transparent.
Canvas DrawBanner(int n) {
    Canvas c(kBannerWidth, kBannerHeight, kSamples);
    switch (n) {
        case 1:
            ChatBanner(c);
            break;
        case 2:
            VoiceBanner(c);
            break;
        case 3:
            WebcamBanner(c);
            break;
        case 4:
            FriendsBanner(c);
            break;
        default:
            break;
    }
    return c;
}

Canvas DrawPlaceholder() {
    constexpr float s = kPlaceholderSize;
    Canvas c(kPlaceholderSize, kPlaceholderSize, 8);
    // A muted picture frame with a landscape: it says "a picture goes here" without
    // competing with the text around it.
    c.RoundRect(1, 3, s - 1, s - 3, 3, Hex(0x9E9E9E));
    // The light panel is inset 1.2 from the grey frame. The hills end at y = 27.8, the panel's
    // bottom edge (s − 4.2 with s = 32).
    c.RoundRect(2.2f, 4.2f, s - 2.2f, s - 4.2f, 2, Hex(0xF2F2F2));
    c.Disc({22, 11}, 3, Hex(0xC4C4C4));
    c.Polygon({{3, 27.8f}, {12, 14}, {18, 22}, {22, 18}, {29, 27.8f}}, Hex(0xB3B3B3));
    c.Polygon({{9, 27.8f}, {17, 20.5f}, {25, 27.8f}}, Hex(0xA3A3A3));
    return c;
}

}  // namespace tarnix::pictures
