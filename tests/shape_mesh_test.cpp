// The shapes' triangles: how many each shape keeps, unit normals, and every
// triangle wound toward the side its normals face. Pure, no display.
#include "draw/mesh_triangles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Turns each shape's batches into an indexed triangle mesh and checks its triangle count, the
// length of its normals and its winding. faceDotNormal crosses two edges of the triangle starting
// at index t and dots the result with one corner's normal, which is positive when the corners run
// counterclockwise seen from the side that normal faces. The test adds this up over the three
// corners of each triangle.
double faceDotNormal(const ShapeMesh& mesh, size_t t, int corner) {
    const float* a = mesh.vertices[mesh.indices[t]].position;
    const float* b = mesh.vertices[mesh.indices[t + 1]].position;
    const float* c = mesh.vertices[mesh.indices[t + 2]].position;
    const double e1[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
    const double e2[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
    const double face[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                            e1[0] * e2[1] - e1[1] * e2[0]};
    const float* n = mesh.vertices[mesh.indices[t + corner]].normal;
    return face[0] * n[0] + face[1] * n[1] + face[2] * n[2];
}

TEST(ShapeMesh, KeepsTheTrianglesThatCoverAreaWoundWithTheirNormals) {
    const double plate[9] = {0.24, 0.12, 0, -0.24, 0.12, 0, 0.12, 0.12, 0.24};
    const double line[9] = {0, 0, 0, 1, 1, 1, 2, 2, 2};
    struct Case {
        const char* name;
        std::function<ShapeBatches()> batches;
        size_t triangles;  // the poles' and cone points' slivers left out
    };
    const int n = 8;
    // With n = 8 the sphere has 64 quads, or 128 triangles, less 8 at each pole: 112. A full disc
    // has 8 + 2 * 8 * 7 = 120, so the capped cylinder keeps 128 + 240 = 368, and the pointed cone
    // 128 - 8 + 120 = 240.
    const Case cases[] = {
        {"sphere", [] { return sphereBatches(0.4, n); }, 2 * n * n - 2 * n},
        {"capped cylinder", [] { return cylinderBatches(0.1, 15, 15, n); },
         2 * n * n + 2 * (n + 2 * n * (n - 1))},
        {"pointed cone", [] { return cylinderBatches(0.6, 0.4, 0, n); },
         2 * n * n - n + n + 2 * n * (n - 1)},
        {"box", [] { return boxBatches(0.1, 0.2, 2.2); }, 12},
        {"mirrored box", [] { return boxBatches(-0.1, 0.2, 2.2); }, 12},
        {"triangle", [&] { return triangleBatches(plate); }, 1},
        {"collinear triangle", [&] { return triangleBatches(line); }, 0},
        {"open cone", [] { return openConeBatches(1.7, 1.2, 25, kOpenConeApexNormal); }, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ShapeMesh mesh = meshFromBatches(c.batches());
        // Also guards the loop below, which reads indices in threes.
        ASSERT_EQ(mesh.indices.size(), 3 * c.triangles);
        for (const MeshVertex& v : mesh.vertices)
            EXPECT_NEAR(std::hypot(v.normal[0], v.normal[1], v.normal[2]), 1.0, 1e-6);
        for (size_t t = 0; t < mesh.indices.size(); t += 3) {
            double toNormals = 0;
            for (int corner = 0; corner < 3; ++corner)
                toNormals += faceDotNormal(mesh, t, corner);
            // The face vector is not normalised, so only its sign has meaning; a triangle without
            // area would give 0 and fail.
            EXPECT_GT(toNormals, 0) << "triangle " << t / 3;
        }
    }
}

} // namespace
