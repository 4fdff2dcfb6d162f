// What the primitives draw and their meshes carry alike: the unit cube's faces,
// a triangle's normal and the open cone's rim, in the order OpenGL is given them.
// Pure arithmetic, no OpenGL.
#pragma once

#include "common/vector_math.h"

#include <cmath>

// One face of the unit cube: its normal and its corners, counter-clockwise seen from outside.
struct CubeFace {
    double normal[3];
    double corners[4][3];
};

inline constexpr CubeFace kUnitCube[] = {
    {{0, 0, -1}, {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}},  // z = 0
    {{0, -1, 0}, {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}},  // y = 0
    {{-1, 0, 0}, {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}},  // x = 0
    {{0, 0, 1}, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}},   // z = 1
    {{0, 1, 0}, {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}}},   // y = 1
    {{1, 0, 0}, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}},   // x = 1
};

// The triangle's normal (p2 - p1) x (p3 - p1), not normalised.
inline Vec3d triangleNormal(Vec3d p1, Vec3d p2, Vec3d p3) { return cross(p2 - p1, p3 - p1); }

// The open cone's rim as its fan reaches it after the apex: divisions + 1
// points at z = height, the last on the first, each with the normal
// V(i) x V(i-1), outward from the axis and tilted toward the apex. Calls
// visit(point, normal) for each in turn.
template <typename Visit>
void forEachOpenConeRimPoint(double height, double radius, int divisionCount, Visit visit) {
    const double divisions = divisionCount;
    double previousX = 0, previousY = 0;
    for (int i = 0; i <= divisions; ++i) {
        const double theta = 2 * kPi * i / divisions;
        const double x = radius * std::cos(theta);
        const double y = radius * std::sin(theta);
        visit(Vec3d{x, y, height}, Vec3d{height * (y - previousY), height * (previousX - x),
                                         x * previousY - y * previousX});
        previousX = x;
        previousY = y;
    }
}
