// The 4x4 matrix of the shared arithmetic: its layout, products, the rigid and
// the affine inverse, and the transform of points and directions, against
// matrices built here from known motions. Pure, no display.
#include "common/vector_math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

Mat4d translation(double x, double y, double z) {
    Mat4d m = Mat4d::identity();
    m[12] = x, m[13] = y, m[14] = z;
    return m;
}

Mat4d scaling(double x, double y, double z) {
    Mat4d m = Mat4d::identity();
    m[0] = x, m[5] = y, m[10] = z;
    return m;
}

// Counter-clockwise about axis 0 (x), 1 (y) or 2 (z), seen from its positive end.
Mat4d rotation(double degrees, int axis) {
    const double c = std::cos(degrees * kPi / 180), s = std::sin(degrees * kPi / 180);
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    Mat4d m = Mat4d::identity();
    m[4 * u + u] = c, m[4 * v + u] = -s;
    m[4 * u + v] = s, m[4 * v + v] = c;
    return m;
}

// x moves by amount times y.
Mat4d shear(double amount) {
    Mat4d m = Mat4d::identity();
    m[4] = amount;
    return m;
}

void expectNear(const Mat4d& got, const Mat4d& expected, double tolerance = 1e-12) {
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(got[i], expected[i], tolerance) << "entry " << i;
}

void expectNear(Vec3d got, Vec3d expected, double tolerance = 1e-12) {
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(got[k], expected[k], tolerance) << "coordinate " << k;
}

struct Motion {
    const char* name;
    Mat4d matrix;
    bool rigid;  // a rotation and a translation alone
};

const Motion kMotions[] = {
    {"identity", Mat4d::identity(), true},
    {"translation", translation(1, -2, 3), true},
    {"quarter turn about z", rotation(90, 2), true},
    {"turned and moved", translation(4, 0.5, -7) * rotation(-37, 0) * rotation(123, 1), true},
    {"a viewing transform", rotation(11, 0) * rotation(-160, 1) * translation(-3, -2, 20), true},
    {"scaled and mirrored", translation(1, 2, 3) * scaling(2, 0.5, -3), false},
    {"stretched ahead of a turn", scaling(1, 1.7, 1) * rotation(-25, 2) * rotation(-90, 0), false},
    {"sheared", shear(0.75) * rotation(30, 1) * translation(0, 1, 0), false},
};

TEST(Mat4, EachInverseTimesItsMatrixIsTheIdentity) {
    for (const Motion& motion : kMotions) {
        SCOPED_TRACE(motion.name);
        const Mat4d& m = motion.matrix;
        expectNear(inverseAffine(m) * m, Mat4d::identity());
        expectNear(m * inverseAffine(m), Mat4d::identity());
        if (!motion.rigid)
            continue;
        expectNear(inverseRigid(m) * m, Mat4d::identity());
        expectNear(m * inverseRigid(m), Mat4d::identity());
        expectNear(inverseRigid(m), inverseAffine(m));
    }
}

TEST(Mat4, AnInverseUndoesTheMotionOfPointsAndDirections) {
    const Vec3d point{0.3, -4, 2.5}, direction{-1, 0.5, 2};
    for (const Motion& motion : kMotions) {
        SCOPED_TRACE(motion.name);
        const Mat4d inverse =
            motion.rigid ? inverseRigid(motion.matrix) : inverseAffine(motion.matrix);
        expectNear(transformPoint(inverse, transformPoint(motion.matrix, point)), point);
        expectNear(transformDirection(inverse, transformDirection(motion.matrix, direction)),
                   direction);
    }
}

TEST(Mat4, AFlatMatrixHasTheIdentityForItsInverse) {
    for (const Mat4d& flat :
         {scaling(1, 0, 1), scaling(0, 0, 0), translation(1, 2, 3) * scaling(2, 4, 0)}) {
        const Mat4d inverse = inverseAffine(flat);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(inverse[i], i % 5 == 0 ? 1 : 0) << "entry " << i;
    }
}

TEST(Mat4, AProductMovesByItsRightFactorFirst) {
    const struct {
        const char* name;
        Mat4d first, then;
        Vec3d point, moved;  // point after first, then then
    } cases[] = {
        {"turn, then move", rotation(90, 2), translation(1, 0, 0), {1, 0, 0}, {1, 1, 0}},
        {"move, then turn", translation(1, 0, 0), rotation(90, 2), {1, 0, 0}, {0, 2, 0}},
        {"scale, then turn about x", scaling(1, 2, 3), rotation(90, 0), {1, 1, 1}, {1, -3, 2}},
        {"turn about y, then scale", rotation(90, 1), scaling(2, 1, 1), {1, 0, 0}, {0, 0, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectNear(transformPoint(c.then * c.first, c.point), c.moved);
        expectNear(transformPoint(c.then, transformPoint(c.first, c.point)), c.moved);
    }
}

TEST(Mat4, PointsMoveWithTheTranslationAndDirectionsDoNot) {
    const struct {
        const char* name;
        Mat4d matrix;
        Vec3d v, asPoint, asDirection;
    } cases[] = {
        {"translation", translation(1, 2, 3), {1, 0, 0}, {2, 2, 3}, {1, 0, 0}},
        {"quarter turn about z", rotation(90, 2), {1, 0, 0}, {0, 1, 0}, {0, 1, 0}},
        {"moved and scaled",
         translation(0, -1, 5) * scaling(2, 3, 4),
         {1, 1, 1},
         {2, 2, 9},
         {2, 3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectNear(transformPoint(c.matrix, c.v), c.asPoint);
        expectNear(transformDirection(c.matrix, c.v), c.asDirection);
        // A homogeneous w in between moves the point by that share of the translation.
        expectNear(transform(c.matrix, c.v, 0.5), (c.asPoint + c.asDirection) * 0.5);
    }
}

TEST(Mat4, EntriesLieColumnByColumnAsOpenGLKeepsThem) {
    Mat4d m;
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m[i], 0) << "a new matrix is all zeros, entry " << i;
    for (int i = 0; i < 16; ++i)
        m[i] = i;
    EXPECT_EQ(m.at(1, 0), 1);
    EXPECT_EQ(m.at(0, 1), 4);
    EXPECT_EQ(m.at(2, 3), 14);
    expectNear(m.column(3), {12, 13, 14});
    expectNear(m.row(1), {1, 5, 9});
    EXPECT_EQ(m.data() + 12, &m[12]);
    expectNear(translation(7, 8, 9).column(3), {7, 8, 9});
}

}  // namespace
