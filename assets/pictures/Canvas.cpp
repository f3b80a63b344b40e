// SPDX-License-Identifier: MIT
#include "Canvas.h"

#include <algorithm>
#include <cmath>

namespace tarnix::pictures {

// Each byte of 0xRRGGBB becomes a channel from 0 to 1. For example, 0xFF6A00 gives r = 1, g =
// 106/255 ≈ 0.42 and b = 0.
Rgba Hex(std::uint32_t rgb, float alpha) {
    return Rgba{((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f,
                alpha};
}

Rgba Mix(Rgba a, Rgba b, float t) {
    // t is clamped, so gradients may pass positions beyond their ends without going past either
    // colour.
    t = std::clamp(t, 0.0f, 1.0f);
    return Rgba{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                a.a + (b.a - a.a) * t};
}

// The samples are stored row by row, (width·k) × (height·k) of them, all starting transparent. A
// 468 × 60 banner at k = 3 holds 1404 × 180 = 252720 samples.
Canvas::Canvas(int width, int height, int samplesPerPixel)
    : width_(width),
      height_(height),
      k_(samplesPerPixel),
      samples_(static_cast<std::size_t>(width * samplesPerPixel) * height * samplesPerPixel,
               Rgba{0, 0, 0, 0}) {}

void Canvas::Fill(const Inside& inside, const Shader& shader, float x0, float y0, float x1,
                  float y1) {
    const int sw = width_ * k_;
    const int sh = height_ * k_;
    // The box becomes sample indices, using floor at the start and ceil plus one extra at the end,
    // clamped to the canvas. With k = 3, the box x 14..64 covers samples 42..192.
    int sx0 = std::max(0, static_cast<int>(std::floor(x0 * k_)));
    int sy0 = std::max(0, static_cast<int>(std::floor(y0 * k_)));
    int sx1 = std::min(sw, static_cast<int>(std::ceil(x1 * k_)) + 1);
    int sy1 = std::min(sh, static_cast<int>(std::ceil(y1 * k_)) + 1);
    for (int sy = sy0; sy < sy1; ++sy) {
        // Sample sy covers [sy/k, (sy+1)/k) in output pixels, and both the test and the shader see
        // its centre.
        float y = (sy + 0.5f) / k_;
        for (int sx = sx0; sx < sx1; ++sx) {
            float x = (sx + 0.5f) / k_;
            // The box only limits which samples are tested, so any part of a shape outside it is
            // cut off.
            if (!inside(x, y)) continue;
            Rgba src = shader(x, y);
            Rgba& dst = samples_[static_cast<std::size_t>(sy) * sw + sx];
            // Source over destination with straight (not premultiplied) colours.
            float outA = src.a + dst.a * (1 - src.a);
            // When both colours are fully transparent, outA is 0, and this branch avoids dividing
            // by it.
            if (outA <= 0) {
                dst = Rgba{0, 0, 0, 0};
                continue;
            }
            auto blend = [&](float s, float d) {
                return (s * src.a + d * dst.a * (1 - src.a)) / outA;
            };
            dst = Rgba{blend(src.r, dst.r), blend(src.g, dst.g), blend(src.b, dst.b), outA};
        }
    }
}

void Canvas::Fill(const Inside& inside, Rgba colour) {
    Fill(
        inside, [colour](float, float) { return colour; }, 0, 0, static_cast<float>(width_),
        static_cast<float>(height_));
}

void Canvas::Disc(Point c, float radius, Rgba colour) { Ellipse(c, radius, radius, colour); }

void Canvas::Ellipse(Point c, float rx, float ry, Rgba colour) {
    Fill(
        [=](float x, float y) {
            float dx = (x - c.x) / rx;
            float dy = (y - c.y) / ry;
            return dx * dx + dy * dy <= 1.0f;
        },
        [colour](float, float) { return colour; }, c.x - rx, c.y - ry, c.x + rx, c.y + ry);
}

// The ring covers distances from radius − width/2 to radius + width/2 around c.
void Canvas::Ring(Point c, float radius, float width, Rgba colour) {
    float inner = radius - width / 2;
    float outer = radius + width / 2;
    Fill(
        [=](float x, float y) {
            float d = std::hypot(x - c.x, y - c.y);
            return d >= inner && d <= outer;
        },
        [colour](float, float) { return colour; }, c.x - outer, c.y - outer, c.x + outer,
        c.y + outer);
}

void Canvas::Rect(float x0, float y0, float x1, float y1, Rgba colour) {
    // The edges are half-open, so two rectangles that share an edge never paint the same samples
    // twice.
    Fill([=](float x, float y) { return x >= x0 && x < x1 && y >= y0 && y < y1; },
         [colour](float, float) { return colour; }, x0, y0, x1, y1);
}

void Canvas::RoundRect(float x0, float y0, float x1, float y1, float radius, Rgba colour) {
    Fill(
        [=](float x, float y) {
            if (x < x0 || x >= x1 || y < y0 || y >= y1) return false;
            // The radius must not exceed half the width or the height, because std::clamp needs
            // its lower bound not to be above its upper bound.
            float cx = std::clamp(x, x0 + radius, x1 - radius);
            float cy = std::clamp(y, y0 + radius, y1 - radius);
            return std::hypot(x - cx, y - cy) <= radius;
        },
        [colour](float, float) { return colour; }, x0, y0, x1, y1);
}

void Canvas::Polygon(const std::vector<Point>& points, Rgba colour) {
    // Fewer than three points enclose no area, so nothing is drawn.
    if (points.size() < 3) return;
    float x0 = points[0].x, x1 = points[0].x, y0 = points[0].y, y1 = points[0].y;
    for (const Point& p : points) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    Fill(
        [&points](float x, float y) {
            // Even-odd rule.
            bool in = false;
            // Each edge that crosses the horizontal line through y, with the crossing to the right
            // of x, flips the state. The crossing test ensures a.y ≠ b.y, so the division is
            // always defined.
            for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
                const Point& a = points[i];
                const Point& b = points[j];
                if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) {
                    in = !in;
                }
            }
            return in;
        },
        [colour](float, float) { return colour; }, x0, y0, x1, y1);
}

// p is projected onto ab and t is clamped to [0, 1], so points beyond either end measure to that
// endpoint. This is what gives strokes their round ends. A zero-length segment uses t = 0, the
// distance to a.
float DistanceToSegment(Point p, Point a, Point b) {
    float vx = b.x - a.x, vy = b.y - a.y;
    float len2 = vx * vx + vy * vy;
    float t = len2 > 0 ? std::clamp(((p.x - a.x) * vx + (p.y - a.y) * vy) / len2, 0.0f, 1.0f) : 0;
    return std::hypot(p.x - (a.x + t * vx), p.y - (a.y + t * vy));
}

void Canvas::Stroke(const std::vector<Point>& points, float width, Rgba colour) {
    if (points.empty()) return;
    float half = width / 2;
    float x0 = points[0].x, x1 = points[0].x, y0 = points[0].y, y1 = points[0].y;
    for (const Point& p : points) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    Fill(
        [&points, half](float x, float y) {
            // A single point draws a disc of diameter width. Otherwise a sample is inside if it
            // lies within half the width of any segment, which rounds every join as well.
            if (points.size() == 1) return std::hypot(x - points[0].x, y - points[0].y) <= half;
            for (std::size_t i = 1; i < points.size(); ++i) {
                if (DistanceToSegment({x, y}, points[i - 1], points[i]) <= half) return true;
            }
            return false;
        },
        [colour](float, float) { return colour; }, x0 - half, y0 - half, x1 + half, y1 + half);
}

// This returns steps + 1 points of the quadratic Bézier (1−t)²a + 2(1−t)t·c + t²b, with t =
// i/steps. At t = 0.5 the point is (a + 2c + b)/4.
std::vector<Point> CurvePoints(Point a, Point c, Point b, int steps) {
    std::vector<Point> pts;
    for (int i = 0; i <= steps; ++i) {
        float t = static_cast<float>(i) / steps;
        float u = 1 - t;
        pts.push_back({u * u * a.x + 2 * u * t * c.x + t * t * b.x,
                       u * u * a.y + 2 * u * t * c.y + t * t * b.y});
    }
    return pts;
}

void Canvas::Curve(Point a, Point c, Point b, float width, Rgba colour) {
    // The curve is drawn as a polyline of the default 24 segments.
    Stroke(CurvePoints(a, c, b), width, colour);
}

void Canvas::Heart(Point c, float size, Rgba colour) {
    // The implicit heart (x²+y²-1)³ - x²y³ <= 0 spans about x in [-1.14,1.14], y in [-1,1.25].
    float s = size / 2.4f;
    Fill(
        [=](float x, float y) {
            float u = (x - c.x) / s;
            float v = -(y - c.y) / s + 0.1f;
            float q = u * u + v * v - 1;
            return q * q * q - u * u * v * v * v <= 0;
        },
        [colour](float, float) { return colour; }, c.x - size, c.y - size, c.x + size, c.y + size);
}

// Each pixel's colour is averaged with alpha weights, and its alpha is the sum divided by k². With
// 9 samples, 3 opaque red and 6 clear, the result is pure red at alpha 1/3, not a darkened red.
std::vector<Rgba> Canvas::Resolve() const {
    std::vector<Rgba> out(static_cast<std::size_t>(width_) * height_);
    const int sw = width_ * k_;
    const float n = static_cast<float>(k_ * k_);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            // Average colours weighted by coverage so transparent samples do not darken edges.
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < k_; ++sy) {
                for (int sx = 0; sx < k_; ++sx) {
                    const Rgba& s =
                        samples_[static_cast<std::size_t>(y * k_ + sy) * sw + x * k_ + sx];
                    r += s.r * s.a;
                    g += s.g * s.a;
                    b += s.b * s.a;
                    a += s.a;
                }
            }
            Rgba& o = out[static_cast<std::size_t>(y) * width_ + x];
            o = a > 0 ? Rgba{r / a, g / a, b / a, a / n} : Rgba{0, 0, 0, 0};
        }
    }
    return out;
}

}  // namespace tarnix::pictures
