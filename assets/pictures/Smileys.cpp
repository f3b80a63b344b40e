// SPDX-License-Identifier: MIT
#include "Smileys.h"

#include <array>
#include <cmath>

namespace tarnix::pictures {
namespace {

// Each smiley pixel is the average of 8 × 8 = 64 samples, which keeps the features of these small
// icons smooth.
constexpr int kSamples = 8;
// The features are laid out around the face centre (9.5, 9.5). The eyes sit 2.9 to either side of
// it.
constexpr Point kCentre{9.5f, 9.5f};
constexpr Point kLeftEye{6.6f, 7.2f};
constexpr Point kRightEye{12.4f, 7.2f};
const Rgba kInk = Hex(0x3A2204);
const Rgba kMouthInside = Hex(0x7A1A0A);
const Rgba kWhite = Hex(0xFFFFFF);

// The outline is the rim colour. light, mid and edge are the stops of the face gradient.
struct FaceColours {
    std::uint32_t outline, light, mid, edge;
};
constexpr FaceColours kYellow{0x8A4B08, 0xFFF6A8, 0xFFD633, 0xF0A500};
constexpr FaceColours kRed{0x7A1A08, 0xFFC09A, 0xFF6B3D, 0xD0301C};

void Face(Canvas& c, const FaceColours& colours) {
    // The shaded disc of radius 8.15 covers this 9.4 disc, leaving a rim about 1.25 wide.
    c.Disc(kCentre, 9.4f, Hex(colours.outline));
    // Lit from the upper left, so the disc reads as a ball rather than a flat sticker.
    const Rgba light = Hex(colours.light), mid = Hex(colours.mid), edge = Hex(colours.edge);
    c.Fill([](float x, float y) { return std::hypot(x - kCentre.x, y - kCentre.y) <= 8.15f; },
           [=](float x, float y) {
               // t is the distance from the highlight point (6.8, 5.6), divided by 12.5. At the
               // centre, t ≈ 4.74/12.5 ≈ 0.38, which is 84% of the way from light to mid.
               float t = std::hypot(x - 6.8f, y - 5.6f) / 12.5f;
               return t < 0.45f ? Mix(light, mid, t / 0.45f) : Mix(mid, edge, (t - 0.45f) / 0.55f);
           },
           0, 0, 19, 19);
}

void Eye(Canvas& c, Point p, float rx = 1.15f, float ry = 1.7f) { c.Ellipse(p, rx, ry, kInk); }

void Eyes(Canvas& c) {
    Eye(c, kLeftEye);
    Eye(c, kRightEye);
}

// A closed, laughing eye: an arch.
void HappyEye(Canvas& c, Point p, float width = 1.0f) {
    // The control point sits above the ends, so the apex is at (2·0.7 − 2·1.7)/4 = −0.5, half a
    // unit above p, forming an arch.
    c.Curve({p.x - 1.6f, p.y + 0.7f}, {p.x, p.y - 1.7f}, {p.x + 1.6f, p.y + 0.7f}, width, kInk);
}

// A closed, sleeping eye: a hanging curve.
void SleepingEye(Canvas& c, Point p) {
    // The control point sits below the ends, so the curve sags to (0.4 + 3.6)/4 = 1.0 below p.
    c.Curve({p.x - 1.5f, p.y + 0.2f}, {p.x, p.y + 1.8f}, {p.x + 1.5f, p.y + 0.2f}, 1.1f, kInk);
}

void Smile(Canvas& c) { c.Curve({5.0f, 11.4f}, {9.5f, 17.0f}, {14.0f, 11.4f}, 1.2f, kInk); }

// A control point above the ends bends the mouth downward, the reverse of Smile.
void Frown(Canvas& c) { c.Curve({5.8f, 14.6f}, {9.5f, 10.2f}, {13.2f, 14.6f}, 1.2f, kInk); }

// The part of an ellipse below (lowerHalf) or above a horizontal line through its centre
// offset by cut.
void HalfEllipse(Canvas& c, Point centre, float rx, float ry, float cut, bool lowerHalf,
                 Rgba colour) {
    // Only the part of the ellipse on one side of y = centre.y + cut is kept. The mouths draw an
    // ink one and then a smaller one cut further in, leaving an ink rim.
    c.Fill(
        [=](float x, float y) {
            float dx = (x - centre.x) / rx, dy = (y - centre.y) / ry;
            if (dx * dx + dy * dy > 1) return false;
            return lowerHalf ? y >= centre.y + cut : y <= centre.y + cut;
        },
        [colour](float, float) { return colour; }, centre.x - rx, centre.y - ry, centre.x + rx,
        centre.y + ry);
}

void Tear(Canvas& c, Point tip) {
    const Rgba blue = Hex(0x3D9BFF);
    // An upward-pointing triangle joins onto the ellipse below it, giving a drop with its tip at
    // tip. A small white disc adds a highlight.
    c.Polygon({{tip.x - 0.9f, tip.y + 1.9f}, tip, {tip.x + 0.9f, tip.y + 1.9f}}, blue);
    c.Ellipse({tip.x, tip.y + 2.4f}, 1.0f, 1.25f, blue);
    c.Disc({tip.x - 0.3f, tip.y + 2.1f}, 0.3f, Hex(0xFFFFFF, 0.8f));
}

void DrawNumbered(Canvas& c, int n) {
    // Every case paints the face first and then its features, each one over the last, so the order
    // of calls inside a case matters.
    switch (n) {
        case 1:  // smile
            Face(c, kYellow);
            Eyes(c);
            Smile(c);
            break;
        case 2:  // sad
            Face(c, kYellow);
            Eyes(c);
            Frown(c);
            break;
        case 3:  // wink
            Face(c, kYellow);
            Eye(c, kLeftEye);
            HappyEye(c, kRightEye);
            c.Curve({5.4f, 12.0f}, {9.8f, 16.8f}, {14.0f, 10.8f}, 1.2f, kInk);
            break;
        case 4: {  // tongue out
            Face(c, kYellow);
            Eyes(c);
            // A dark ellipse is drawn and then a lighter one on the same centre, both cut at y ≥
            // 12.4. The mouth curve drawn after them covers that flat top.
            c.Fill(
                [](float x, float y) {
                    float dx = (x - 10.6f) / 2.3f, dy = (y - 13.9f) / 2.7f;
                    return dx * dx + dy * dy <= 1 && y >= 12.4f;
                },
                [](float, float) { return Hex(0xB8203F); }, 8, 11, 13, 17);
            c.Fill(
                [](float x, float y) {
                    float dx = (x - 10.6f) / 1.6f, dy = (y - 13.9f) / 2.0f;
                    return dx * dx + dy * dy <= 1 && y >= 12.4f;
                },
                [](float, float) { return Hex(0xFF6F8A); }, 8, 11, 13, 17);
            c.Stroke({{10.6f, 13.3f}, {10.6f, 15.0f}}, 0.5f, Hex(0xD8355A));
            c.Curve({5.2f, 11.8f}, {9.5f, 13.8f}, {13.8f, 11.8f}, 1.2f, kInk);
            break;
        }
        case 5:  // broad grin with teeth
            Face(c, kYellow);
            Eyes(c);
            // The white half-ellipse is cut 0.75 lower than the ink one, so a band of ink stays
            // above the teeth. The grey line splits the teeth into two rows.
            HalfEllipse(c, {9.5f, 10.8f}, 5.2f, 5.3f, 0.0f, true, kInk);
            HalfEllipse(c, {9.5f, 10.8f}, 4.3f, 4.4f, 0.75f, true, kWhite);
            c.Stroke({{5.8f, 13.3f}, {13.2f, 13.3f}}, 0.55f, Hex(0x9C8C78));
            break;
        case 6:  // surprised
            Face(c, kYellow);
            c.Curve({4.9f, 4.3f}, {6.6f, 2.7f}, {8.2f, 4.1f}, 0.8f, kInk);
            c.Curve({10.8f, 4.1f}, {12.4f, 2.7f}, {14.1f, 4.3f}, 0.8f, kInk);
            Eye(c, {6.6f, 7.6f}, 1.25f, 1.9f);
            Eye(c, {12.4f, 7.6f}, 1.25f, 1.9f);
            c.Ellipse({9.5f, 13.9f}, 2.1f, 2.6f, kInk);
            c.Ellipse({9.5f, 14.2f}, 1.3f, 1.8f, kMouthInside);
            break;
        case 7: {  // cool, with sunglasses
            Face(c, kYellow);
            const Rgba glass = Hex(0x1C1C24);
            // The two short strokes at the sides are the glasses' arms, and the middle one is the
            // bridge. The white strokes are reflections on the lenses.
            c.Stroke({{1.7f, 5.7f}, {3.8f, 6.4f}}, 0.8f, glass);
            c.Stroke({{17.3f, 5.7f}, {15.2f, 6.4f}}, 0.8f, glass);
            c.Stroke({{8.6f, 6.6f}, {10.4f, 6.6f}}, 0.9f, glass);
            c.RoundRect(3.3f, 5.5f, 8.9f, 9.7f, 1.9f, glass);
            c.RoundRect(10.1f, 5.5f, 15.7f, 9.7f, 1.9f, glass);
            c.Stroke({{4.6f, 7.0f}, {6.0f, 6.4f}}, 0.6f, Hex(0xFFFFFF, 0.75f));
            c.Stroke({{11.4f, 7.0f}, {12.8f, 6.4f}}, 0.6f, Hex(0xFFFFFF, 0.75f));
            // The ends sit at different heights (12.6 and 11.4), giving a lopsided smile.
            c.Curve({6.0f, 12.6f}, {10.6f, 15.6f}, {13.8f, 11.4f}, 1.2f, kInk);
            break;
        }
        case 8:  // angry
            Face(c, kRed);
            // The brows slope down toward the middle of the face.
            c.Stroke({{4.3f, 4.5f}, {8.3f, 6.3f}}, 1.2f, kInk);
            c.Stroke({{14.7f, 4.5f}, {10.7f, 6.3f}}, 1.2f, kInk);
            Eye(c, {6.8f, 8.1f}, 1.0f, 1.3f);
            Eye(c, {12.2f, 8.1f}, 1.0f, 1.3f);
            c.Curve({6.2f, 14.5f}, {9.5f, 11.4f}, {12.8f, 14.5f}, 1.3f, kInk);
            break;
        case 9:  // blushing
            Face(c, kYellow);
            // The cheeks are 55% pink over the face, drawn before the eyes and mouth so those stay
            // fully dark.
            c.Ellipse({4.5f, 11.0f}, 2.0f, 1.25f, Hex(0xFF5E86, 0.55f));
            c.Ellipse({14.5f, 11.0f}, 2.0f, 1.25f, Hex(0xFF5E86, 0.55f));
            HappyEye(c, kLeftEye);
            HappyEye(c, kRightEye);
            c.Curve({7.0f, 12.4f}, {9.5f, 15.0f}, {12.0f, 12.4f}, 1.1f, kInk);
            break;
        case 10:  // sleepy
            Face(c, kYellow);
            SleepingEye(c, {6.6f, 7.6f});
            SleepingEye(c, {12.4f, 7.6f});
            c.Ellipse({9.5f, 13.7f}, 1.1f, 1.3f, kInk);
            // A white halo keeps the letter readable on the rim of the face.
            c.Stroke({{12.0f, 1.1f}, {16.4f, 1.1f}, {12.0f, 5.5f}, {16.4f, 5.5f}}, 2.6f,
                     Hex(0xFFFFFF));
            c.Stroke({{12.0f, 1.1f}, {16.4f, 1.1f}, {12.0f, 5.5f}, {16.4f, 5.5f}}, 1.15f,
                     Hex(0x2B63D9));
            break;
        case 11: {  // confused
            Face(c, kYellow);
            // One brow is a raised curve and the other a flat stroke.
            c.Curve({4.8f, 4.1f}, {6.6f, 2.6f}, {8.2f, 3.8f}, 0.8f, kInk);
            c.Stroke({{10.8f, 5.3f}, {14.1f, 5.7f}}, 0.8f, kInk);
            Eyes(c);
            std::vector<Point> wave;
            // 33 points span one full sine period (6.2832 rad) across 7.8 units, with amplitude
            // 0.9.
            for (int i = 0; i <= 32; ++i) {
                float x = 5.6f + 7.8f * i / 32.0f;
                wave.push_back({x, 13.2f + 0.9f * std::sin((x - 5.6f) / 7.8f * 6.2832f)});
            }
            c.Stroke(wave, 1.1f, kInk);
            break;
        }
        case 12:  // in love
            Face(c, kYellow);
            c.Heart({6.4f, 7.3f}, 4.8f, Hex(0xE8173A));
            c.Heart({12.6f, 7.3f}, 4.8f, Hex(0xE8173A));
            c.Disc({5.4f, 6.4f}, 0.45f, Hex(0xFFFFFF, 0.8f));
            c.Disc({11.6f, 6.4f}, 0.45f, Hex(0xFFFFFF, 0.8f));
            Smile(c);
            break;
        case 13:  // doubtful
            Face(c, kYellow);
            for (Point p : {kLeftEye, kRightEye}) {
                // Each eye is an ellipse cut at y ≥ 7.0 under a lid line at 6.9, so it looks
                // half-closed.
                c.Fill(
                    [p](float x, float y) {
                        float dx = (x - p.x) / 1.1f, dy = (y - p.y - 0.3f) / 1.6f;
                        return dx * dx + dy * dy <= 1 && y >= 7.0f;
                    },
                    [](float, float) { return kInk; }, p.x - 2, p.y - 2, p.x + 2, p.y + 3);
                c.Stroke({{p.x - 1.6f, 6.9f}, {p.x + 1.6f, 6.9f}}, 0.8f, kInk);
            }
            c.Stroke({{6.0f, 13.6f}, {13.2f, 11.6f}}, 1.2f, kInk);
            break;
        case 14:  // crying
            Face(c, kYellow);
            c.Stroke({{4.8f, 5.0f}, {7.9f, 3.8f}}, 0.8f, kInk);
            c.Stroke({{14.2f, 5.0f}, {11.1f, 3.8f}}, 0.8f, kInk);
            SleepingEye(c, {6.6f, 7.2f});
            SleepingEye(c, {12.4f, 7.2f});
            // The kept half is the upper one, a dome, and the inner part is cut 0.5 higher so an
            // ink band stays along the bottom.
            HalfEllipse(c, {9.5f, 16.1f}, 3.9f, 3.6f, 0.0f, false, kInk);
            HalfEllipse(c, {9.5f, 16.1f}, 3.0f, 2.7f, -0.5f, false, kMouthInside);
            // The tears come last, so they lie over the face below the eyes.
            Tear(c, {5.3f, 8.9f});
            Tear(c, {13.7f, 8.9f});
            break;
        case 15:  // kiss
            Face(c, kYellow);
            Eye(c, kLeftEye);
            HappyEye(c, kRightEye);
            c.Ellipse({9.2f, 12.9f}, 1.3f, 0.9f, Hex(0xC8102E));
            c.Ellipse({9.2f, 14.3f}, 1.4f, 1.0f, Hex(0xC8102E));
            c.Stroke({{8.0f, 13.6f}, {10.4f, 13.6f}}, 0.5f, Hex(0x6A0515));
            c.Heart({15.0f, 11.8f}, 3.6f, Hex(0xFF2E63));
            break;
        case 16:  // laughing out loud
            Face(c, kYellow);
            HappyEye(c, {6.4f, 6.9f}, 1.2f);
            HappyEye(c, {12.6f, 6.9f}, 1.2f);
            // The inner half-ellipse starts 0.7 lower, at y = 11.1, which is also where the teeth
            // band starts.
            HalfEllipse(c, {9.5f, 10.4f}, 5.7f, 6.1f, 0.0f, true, kInk);
            HalfEllipse(c, {9.5f, 10.4f}, 4.8f, 5.2f, 0.7f, true, kMouthInside);
            c.Fill(
                [](float x, float y) {
                    // The tongue is the overlap of the inner mouth ellipse and a small ellipse
                    // near its bottom, so it never spills outside the mouth.
                    float mx = (x - 9.5f) / 4.8f, my = (y - 10.4f) / 5.2f;
                    float tx = (x - 9.5f) / 2.8f, ty = (y - 15.3f) / 1.5f;
                    return mx * mx + my * my <= 1 && tx * tx + ty * ty <= 1;
                },
                [](float, float) { return Hex(0xFF6B7F); }, 6, 13, 13, 17);
            c.Fill(
                [](float x, float y) {
                    float mx = (x - 9.5f) / 4.8f, my = (y - 10.4f) / 5.2f;
                    return mx * mx + my * my <= 1 && y >= 11.1f && y <= 12.5f;
                },
                [](float, float) { return kWhite; }, 4, 11, 15, 13);
            break;
        // An unknown n leaves the canvas fully transparent.
        default:
            break;
    }
}

}  // namespace

std::string SmileyName(int n) {
    static const std::array<const char*, kSmileyCount> kNames = {
        "smile", "sad",    "wink",     "tongue",  "grin",     "surprised", "cool", "angry",
        "blush", "sleepy", "confused", "in love", "doubtful", "crying",    "kiss", "laughing"};
    // Numbering starts at 1. Any n outside 1..kSmileyCount yields an empty name.
    return n >= 1 && n <= kSmileyCount ? kNames[static_cast<std::size_t>(n - 1)] : "";
}

Canvas DrawSmiley(int n) {
    // The same number selects the picture here that it names in SmileyName.
    Canvas c(kSmileySize, kSmileySize, kSamples);
    DrawNumbered(c, n);
    return c;
}

}  // namespace tarnix::pictures
