// Small value types shared by everything that draws: colours, integer
// rectangles and sizes, real-valued points. Plain data, no behaviour beyond
// what makes comparisons and tests readable.
#pragma once

#include <cstdint>
#include <ostream>

namespace kelvarium {

struct Color {
    int r = 0;
    int g = 0;
    int b = 0;
    int a = 255;

    constexpr Color() = default;
    constexpr Color(int r_, int g_, int b_, int a_ = 255) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr Color with_alpha(int alpha) const { return {r, g, b, alpha}; }
    friend constexpr bool operator==(const Color&, const Color&) = default;
};

struct Size {
    int width = 0;
    int height = 0;
    friend constexpr bool operator==(const Size&, const Size&) = default;
};

struct Point {
    int x = 0;
    int y = 0;
    friend constexpr bool operator==(const Point&, const Point&) = default;
};

struct PointF {
    double x = 0.0;
    double y = 0.0;
    friend constexpr bool operator==(const PointF&, const PointF&) = default;
};

// A rectangle of whole pixels: (left, top, width, height). right() and
// bottom() are one past the last covered column and row.
struct IntRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;

    constexpr int left() const { return x; }
    constexpr int top() const { return y; }
    constexpr int right() const { return x + w; }
    constexpr int bottom() const { return y + h; }
    constexpr int center_x() const { return x + w / 2; }
    constexpr int center_y() const { return y + h / 2; }
    constexpr bool empty() const { return w <= 0 || h <= 0; }
    // Left and top edges are inside, right and bottom edges are not.
    constexpr bool contains(Point p) const {
        return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h;
    }
    IntRect intersected(const IntRect& o) const;
    // The smallest rectangle holding both.
    IntRect united(const IntRect& o) const {
        const int l = x < o.x ? x : o.x;
        const int t = y < o.y ? y : o.y;
        const int r = right() > o.right() ? right() : o.right();
        const int b = bottom() > o.bottom() ? bottom() : o.bottom();
        return {l, t, r - l, b - t};
    }
    IntRect inflated(int dx, int dy) const { return {x - dx / 2, y - dy / 2, w + dx, h + dy}; }
    IntRect moved(int dx, int dy) const { return {x + dx, y + dy, w, h}; }
    friend constexpr bool operator==(const IntRect&, const IntRect&) = default;
};

inline IntRect IntRect::intersected(const IntRect& o) const {
    const int l = x > o.x ? x : o.x;
    const int t = y > o.y ? y : o.y;
    const int r = right() < o.right() ? right() : o.right();
    const int b = bottom() < o.bottom() ? bottom() : o.bottom();
    if (r <= l || b <= t)
        return {l, t, 0, 0};
    return {l, t, r - l, b - t};
}

std::ostream& operator<<(std::ostream& os, const Color& c);
std::ostream& operator<<(std::ostream& os, const Size& s);
std::ostream& operator<<(std::ostream& os, const IntRect& r);

}  // namespace kelvarium
