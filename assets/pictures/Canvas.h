// SPDX-License-Identifier: MIT
// A small supersampled RGBA canvas for drawing the shipped pictures with smooth edges.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace tarnix::pictures {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
};

// 0xRRGGBB with an optional opacity.
Rgba Hex(std::uint32_t rgb, float alpha = 1.0f);
Rgba Mix(Rgba a, Rgba b, float t);

struct Point {
    float x = 0, y = 0;
};

// Coordinates are in output pixels: (0,0) is the top-left corner of the picture and the
// centre of the top-left pixel is (0.5,0.5).
class Canvas {
public:
    Canvas(int width, int height, int samplesPerPixel);

    int Width() const { return width_; }
    int Height() const { return height_; }

    using Inside = std::function<bool(float, float)>;
    using Shader = std::function<Rgba(float, float)>;

    // Paints over what is there wherever inside holds, limited to the box for speed.
    void Fill(const Inside& inside, const Shader& shader, float x0, float y0, float x1, float y1);
    void Fill(const Inside& inside, Rgba colour);

    void Disc(Point c, float radius, Rgba colour);
    void Ellipse(Point c, float rx, float ry, Rgba colour);
    void Ring(Point c, float radius, float width, Rgba colour);
    void Rect(float x0, float y0, float x1, float y1, Rgba colour);
    void RoundRect(float x0, float y0, float x1, float y1, float radius, Rgba colour);
    void Polygon(const std::vector<Point>& points, Rgba colour);
    // A polyline of the given width with round ends and joins.
    void Stroke(const std::vector<Point>& points, float width, Rgba colour);
    // A quadratic curve from a through control c to b, as a stroke.
    void Curve(Point a, Point c, Point b, float width, Rgba colour);
    // A heart centred on c that fits a box of the given size.
    void Heart(Point c, float size, Rgba colour);

    // The picture at output resolution: each pixel the average of its samples.
    std::vector<Rgba> Resolve() const;

private:
    int width_;
    int height_;
    int k_;
    std::vector<Rgba> samples_;
};

// Points along a quadratic curve, for strokes and shapes.
std::vector<Point> CurvePoints(Point a, Point c, Point b, int steps = 24);
float DistanceToSegment(Point p, Point a, Point b);

}  // namespace tarnix::pictures
