// Painting helpers for the texture generator: colours, deterministic noise,
// shapes as signed distances, anti-aliased painting and per-pixel rendering.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace painting {

// ---- Colours ----

struct Color {
    double r, g, b;
};

inline Color operator+(Color a, Color b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Color operator*(Color a, double k) { return {a.r * k, a.g * k, a.b * k}; }
inline Color operator*(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }

inline Color mix(Color a, Color b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// A colour written as 0xRRGGBB.
inline Color hex(uint32_t rgb) {
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
}

inline double clamp01(double v) { return std::min(1.0, std::max(0.0, v)); }

inline double smoothstep(double edge0, double edge1, double x) {
    double t = clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}

inline double fract(double v) { return v - std::floor(v); }

// ---- Deterministic noise ----

inline uint32_t hash(int32_t x, int32_t y, uint32_t seed) {
    uint32_t h = seed * 0x9E3779B9u ^ static_cast<uint32_t>(x) * 0x85EBCA6Bu ^
                 static_cast<uint32_t>(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

inline double latticeValue(int32_t x, int32_t y, uint32_t seed) {
    return hash(x, y, seed) / 4294967295.0;
}

// Smoothly interpolated lattice noise in [0, 1].
inline double valueNoise(double x, double y, uint32_t seed) {
    double fx = std::floor(x), fy = std::floor(y);
    int32_t ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy);
    double u = smoothstep(0, 1, x - fx), v = smoothstep(0, 1, y - fy);
    double top = latticeValue(ix, iy, seed) +
                 (latticeValue(ix + 1, iy, seed) - latticeValue(ix, iy, seed)) * u;
    double bottom = latticeValue(ix, iy + 1, seed) +
                    (latticeValue(ix + 1, iy + 1, seed) - latticeValue(ix, iy + 1, seed)) * u;
    return top + (bottom - top) * v;
}

// Octaves of value noise, each twice as fine and half as strong, in [0, 1].
inline double fbm(double x, double y, uint32_t seed, int octaves = 4) {
    double sum = 0, amplitude = 0.5, weight = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * valueNoise(x, y, seed + 101 * i);
        weight += amplitude;
        x *= 2.03;
        y *= 2.03;
        amplitude *= 0.5;
    }
    return sum / weight;
}

// splitmix64: places and sizes of scattered things.
class Random {
public:
    explicit Random(uint64_t seed) : state(seed) {}
    double uniform() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return ((z ^ (z >> 31)) >> 11) * (1.0 / 9007199254740992.0);
    }
    double range(double low, double high) { return low + (high - low) * uniform(); }

private:
    uint64_t state;
};

// ---- Shapes as signed distances (negative inside), in picture units ----

struct Vec {
    double x, y;
};

inline Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
inline double length(Vec v) { return std::hypot(v.x, v.y); }

inline Vec rotated(Vec p, Vec centre, double angle) {
    Vec d = p - centre;
    double c = std::cos(angle), s = std::sin(angle);
    return {centre.x + c * d.x + s * d.y, centre.y - s * d.x + c * d.y};
}

inline double circle(Vec p, Vec centre, double radius) { return length(p - centre) - radius; }

// Close to the true distance near the outline, which is all the edge smoothing needs.
inline double ellipse(Vec p, Vec centre, double rx, double ry) {
    Vec q{(p.x - centre.x) / rx, (p.y - centre.y) / ry};
    double k = length(q);
    double gradient = std::hypot(q.x / rx, q.y / ry);
    if (gradient < 1e-9)
        return -std::min(rx, ry);
    return (k - 1) * k / gradient;
}

// A stroke from a to b whose radius runs from ra to rb.
inline double taperedSegment(Vec p, Vec a, Vec b, double ra, double rb) {
    Vec ab = b - a, ap = p - a;
    double t = clamp01((ap.x * ab.x + ap.y * ab.y) / (ab.x * ab.x + ab.y * ab.y));
    Vec closest{a.x + ab.x * t, a.y + ab.y * t};
    return length(p - closest) - (ra + (rb - ra) * t);
}

inline double segment(Vec p, Vec a, Vec b, double radius) {
    return taperedSegment(p, a, b, radius, radius);
}

inline double box(Vec p, Vec centre, double halfWidth, double halfHeight) {
    double dx = std::abs(p.x - centre.x) - halfWidth, dy = std::abs(p.y - centre.y) - halfHeight;
    return std::hypot(std::max(dx, 0.0), std::max(dy, 0.0)) + std::min(std::max(dx, dy), 0.0);
}

inline double unite(double a, double b) { return std::min(a, b); }
inline double intersect(double a, double b) { return std::max(a, b); }

// Light on a dome over a round shape: 1 at the lit top left, lower toward the rim.
inline double domeLight(Vec p, Vec centre, double rx, double ry) {
    double dx = (p.x - centre.x) / rx, dy = (p.y - centre.y) / ry;
    double nz = std::sqrt(std::max(0.0, 1 - dx * dx - dy * dy));
    double lambert = -0.45 * dx + 0.55 * dy + 0.70 * nz;
    return clamp01(0.35 + 0.75 * lambert);
}

// One pixel's colour, painted layer over layer with smoothed edges.
class Paint {
public:
    Paint(Color background, double pixelSize) : colour(background), pixel(pixelSize) {}

    double coverage(double distance) const { return clamp01(0.5 - distance / pixel); }
    void fill(double distance, Color c, double opacity = 1) {
        colour = mix(colour, c, opacity * coverage(distance));
    }
    void stroke(double distance, double halfWidth, Color c, double opacity = 1) {
        fill(std::abs(distance) - halfWidth, c, opacity);
    }

    Color colour;
    double pixel;
};

using Shader = Color (*)(Vec p, double pixel);

// Renders a picture over [-1, 1] x [-1, 1], y up, into bottom-up RGB rows.
inline std::vector<unsigned char> render(int side, Shader shader) {
    std::vector<unsigned char> pixels(static_cast<size_t>(side) * side * 3);
    const double pixel = 2.0 / side;
    for (int row = 0; row < side; ++row)
        for (int column = 0; column < side; ++column) {
            Vec p{-1 + (column + 0.5) * pixel, -1 + (row + 0.5) * pixel};
            Color c = shader(p, pixel);
            unsigned char* out = &pixels[(static_cast<size_t>(row) * side + column) * 3];
            out[0] = static_cast<unsigned char>(std::lround(clamp01(c.r) * 255));
            out[1] = static_cast<unsigned char>(std::lround(clamp01(c.g) * 255));
            out[2] = static_cast<unsigned char>(std::lround(clamp01(c.b) * 255));
        }
    return pixels;
}

}  // namespace painting
