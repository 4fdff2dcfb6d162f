// Matrices as TRS nodes: one node where the columns are orthogonal, a parent and
// a child otherwise, the product exact in every case, the rotations proper.
// Pure, no display.
#include "export/gltf/node_transform.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

using Matrix = Mat4d;

Matrix identity() { return Mat4d::identity(); }

Matrix translate(double x, double y, double z) {
    Matrix m = identity();
    m[12] = x, m[13] = y, m[14] = z;
    return m;
}

Matrix scale(double x, double y, double z) {
    Matrix m = identity();
    m[0] = x, m[5] = y, m[10] = z;
    return m;
}

// As glRotated: degrees about an axis.
Matrix rotate(double degrees, double x, double y, double z) {
    // Brings the axis to unit length, as the formula below needs; (1, 1, 0) is given unnormalised.
    // A zero axis would divide by zero.
    const double size = std::sqrt(x * x + y * y + z * z);
    x /= size, y /= size, z /= size;
    const double c = std::cos(degrees * M_PI / 180), s = std::sin(degrees * M_PI / 180);
    // A quarter turn about z gives m[1] = 1 and m[4] = -1, taking x to y.
    Matrix m = identity();
    m[0] = x * x * (1 - c) + c, m[4] = x * y * (1 - c) - z * s, m[8] = x * z * (1 - c) + y * s;
    m[1] = y * x * (1 - c) + z * s, m[5] = y * y * (1 - c) + c, m[9] = y * z * (1 - c) - x * s;
    m[2] = x * z * (1 - c) - y * s, m[6] = y * z * (1 - c) + x * s, m[10] = z * z * (1 - c) + c;
    return m;
}

Matrix ofTrs(const NodeTrs& node) { return matrixOfTrs(node); }

void expectUnit(const double q[4]) {
    EXPECT_NEAR(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3], 1.0, 1e-12);
}

// The tolerance is absolute near zero and grows with the expected element: for 3 it is 4e-12.
void expectNear(const Matrix& a, const Matrix& b) {
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR(a[k], b[k], 1e-12 * (1 + std::fabs(b[k]))) << "element " << k;
}

struct Case {
    const char* name;
    Matrix matrix;
    // True where the three columns are orthogonal. A scale applied before the rotation keeps them
    // so; one applied after it usually does not: in "mirrored and sheared" the first two columns
    // have the dot product 3 sin 33° cos 33°, about 1.37.
    bool trs;  // one node holds it
};

// The lamp's kinds of frames: rigid, scaled along its own axes, stretched by
// Height ahead of the pose's rotations (sheared), mirrored, flattened.
const Case kCases[] = {
    {"identity", identity(), true},
    {"rigid", translate(1, -2, 3) * rotate(-90, 1, 0, 0) * rotate(37, 0, 1, 0), true},
    {"scaled in its own frame", translate(0, 1, 0) * rotate(30, 0, 0, 1) * scale(2, 0.5, 3), true},
    {"height 1.7 with the lamp rocked",
     translate(0.5, 0, 2) * scale(1, 1.7, 1) * translate(0, -1, 0) * rotate(-25, 0, 0, 1) *
         rotate(-90, 1, 0, 0) * rotate(40, 0, 1, 0),
     false},
    {"height 0.4 flipped",
     scale(1, 0.4, 1) * rotate(130, 0, 0, 1) * rotate(-90, 1, 0, 0) * rotate(123, 1, 1, 0), false},
    {"mirrored", translate(1, 2, 3) * rotate(20, 0, 1, 0) * scale(-1, 1, 2), true},
    {"mirrored and sheared", scale(1, -2, 1) * rotate(33, 0, 0, 1), false},
    {"height 0", scale(1, 0, 1) * rotate(20, 0, 0, 1), false},
    {"nothing left", scale(0, 0, 0), true},
};

TEST(NodeTransform, SplitsOnlyShearedMatricesAndKeepsEveryProductExact) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isTrsMatrix(c.matrix), c.trs);
        if (c.trs) {
            const NodeTrs node = trsOfMatrix(c.matrix);
            expectUnit(node.rotation);
            expectNear(ofTrs(node), c.matrix);
        }
        const NodeSplit split = splitMatrix(c.matrix);
        expectUnit(split.parent.rotation);
        expectUnit(split.child.rotation);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(split.child.translation[k], 0);
            EXPECT_EQ(split.child.scale[k], 1);
        }
        expectNear(ofTrs(split.parent) * ofTrs(split.child), c.matrix);
    }
}

TEST(NodeTransform, HeightStretchStaysAlongTheWorldAxes) {
    // The parent is then the Height scale itself, so animated frames change smoothly.
    const Matrix m = scale(1, 1.7, 1) * rotate(-25, 0, 0, 1) * rotate(-90, 1, 0, 0);
    const NodeSplit split = splitMatrix(m);
    EXPECT_NEAR(split.parent.rotation[3], 1, 1e-12);
    std::array<double, 3> scales = {split.parent.scale[0], split.parent.scale[1],
                                    split.parent.scale[2]};
    EXPECT_NEAR(scales[0], 1, 1e-12);
    EXPECT_NEAR(scales[1], 1.7, 1e-12);
    EXPECT_NEAR(scales[2], 1, 1e-12);
}

} // namespace
