// The shapes' vertex streams, written as GLU's quadric loops and the primitives
// compute them (in GLU's single precision where it uses it).
#include "draw/shape_mesh.h"

#include "common/vector_math.h"
#include "draw/shape_geometry.h"

#include <cmath>

namespace {

// Works out, without drawing anything, the vertices each primitive would send, as batches that
// each stand for one glBegin/glEnd pair. The sphere, the cylinder side and the disks fill sine and
// cosine tables for one turn, then walk them ring by ring; the box, triangle and open cone are
// computed directly from their dimensions. Angles, tables and radii are rounded to float at set
// points, so reordering the arithmetic can change the last bits of the result. Quadrics with
// unusable sizes or counts add no batches. Nothing is kept between calls.
constexpr int kGluCacheSize = 240;  // GLU draws at most this many slices less one

MeshVertex vertex(float x, float y, float z, const float normal[3], float s = 0, float t = 0) {
    return MeshVertex{{x, y, z}, {normal[0], normal[1], normal[2]}, {s, t}};
}

// 240 or more becomes 239, anything less passes unchanged, zero and negatives included, so callers
// test the result themselves.
int gluSlices(int n) { return n >= kGluCacheSize ? kGluCacheSize - 1 : n; }

// gluCylinder's side, GLU_FILL, GLU_SMOOTH, GLU_OUTSIDE, textured.
void addCylinderSide(ShapeBatches& batches, double baseRadius, double topRadius, double height,
                     int slices, int stacks) {
    // Only the slices are capped here; the stacks are used as given, so n = 300 makes 300 strips
    // of 239 slices.
    slices = gluSlices(slices);
    if (slices < 2 || stacks < 1 || baseRadius < 0 || topRadius < 0 || height < 0)
        return;
    const double deltaRadius = baseRadius - topRadius;
    const double length = std::sqrt(deltaRadius * deltaRadius + height * height);
    // Zero height with equal radii leaves no side at all, and the divisions below would be by
    // zero. Zero height with different radii is a flat ring and goes on.
    if (length == 0)
        return;
    // The normal leans with the slope and has unit length: base 3, top 0, height 4 give length 5,
    // zNormal 0.6 and xyNormalRatio 0.8.
    const float zNormal = float(deltaRadius / length);
    const float xyNormalRatio = float(height / length);

    std::vector<float> sinCache(slices + 1), cosCache(slices + 1);
    std::vector<float> sinNormal(slices + 1), cosNormal(slices + 1);
    for (int i = 0; i < slices; ++i) {
        // Rounded to float first, so the sine and cosine are also taken in single precision.
        const float angle = float(2 * kPi * i / slices);
        sinNormal[i] = float(xyNormalRatio * std::sin(angle));
        cosNormal[i] = float(xyNormalRatio * std::cos(angle));
        sinCache[i] = float(std::sin(angle));
        cosCache[i] = float(std::cos(angle));
    }
    // The closing column copies the first instead of computing the sine of a full turn, which is
    // not exactly 0 in float and would leave a hairline gap at the seam.
    sinCache[slices] = sinCache[0];
    cosCache[slices] = cosCache[0];
    sinNormal[slices] = sinNormal[0];
    cosNormal[slices] = cosNormal[0];

    for (int j = 0; j < stacks; ++j) {
        const float zLow = float(j * height / stacks);
        const float zHigh = float((j + 1) * height / stacks);
        // Radii shrink linearly from the base: base 3, top 1 and 4 stacks give 3, 2.5, 2, 1.5, 1.
        const float radiusLow = float(baseRadius - deltaRadius * (float(j) / stacks));
        const float radiusHigh = float(baseRadius - deltaRadius * (float(j + 1) / stacks));
        VertexBatch strip{BatchMode::QuadStrip, {}};
        for (int i = 0; i <= slices; ++i) {
            const float normal[3] = {sinNormal[i], cosNormal[i], zNormal};
            // s falls from 1 to 0 around the side, with 4 slices 1, 0.75, 0.5, 0.25, 0. The seam's
            // points are thus given twice, once with each end of the texture.
            const float s = 1 - float(i) / slices;
            strip.vertices.push_back(vertex(radiusLow * sinCache[i], radiusLow * cosCache[i], zLow,
                                            normal, s, float(j) / stacks));
            strip.vertices.push_back(vertex(radiusHigh * sinCache[i], radiusHigh * cosCache[i],
                                            zHigh, normal, s, float(j + 1) / stacks));
        }
        batches.push_back(strip);
    }
}

// One texture-and-vertex pair of a disk ring.
MeshVertex diskVertex(float radius, float tex, float sinAngle, float cosAngle, float z,
                      const float normal[3]) {
    // Maps the disk to a circle centred on (0.5, 0.5) in the texture. At the rim tex is 0.5, so
    // angle 0 lands on (0.5, 1).
    return vertex(radius * sinAngle, radius * cosAngle, z, normal, tex * sinAngle + 0.5f,
                  tex * cosAngle + 0.5f);
}

// gluDisk with inner radius 0, GLU_FILL, textured, facing +z (outside) or -z,
// lying in the plane z (the shape's translation of the top cap).
void addDisk(ShapeBatches& batches, double outerRadius, int slices, int loops, bool outside,
             float z) {
    slices = gluSlices(slices);
    // A zero radius must stop here, since the texture radii below divide by it.
    if (slices < 2 || loops < 1 || outerRadius <= 0)
        return;
    const double innerRadius = 0;
    const float deltaRadius = float(outerRadius - innerRadius);
    std::vector<float> sinCache(slices + 1), cosCache(slices + 1);
    for (int i = 0; i <= slices; ++i) {
        const float angle = float(((kPi * 360.0) / 180.0) * i / slices);
        sinCache[i] = float(std::sin(angle));
        cosCache[i] = float(std::cos(angle));
    }
    sinCache[slices] = sinCache[0];
    cosCache[slices] = cosCache[0];
    const float normal[3] = {0, 0, outside ? 1.0f : -1.0f};

    // The centre as a fan out to the innermost ring.
    VertexBatch fan{BatchMode::TriangleFan, {vertex(0, 0, z, normal, 0.5f, 0.5f)}};
    {
        // Radius 2 with 4 loops puts the innermost ring at 0.5, with texLow 0.125. With one loop
        // it is the rim itself and the fan is the whole disk.
        const float radiusLow = float(outerRadius - deltaRadius * (float(loops - 1) / loops));
        const float texLow = float(radiusLow / outerRadius / 2);
        for (int k = 0; k <= slices; ++k) {
            // Rising i runs clockwise seen from +z, so the +z face walks backwards to keep its
            // corners counter-clockwise from the side its normal points to.
            const int i = outside ? slices - k : k;
            fan.vertices.push_back(
                diskVertex(radiusLow, texLow, sinCache[i], cosCache[i], z, normal));
        }
    }
    batches.push_back(fan);

    // The rings from the rim inward.
    for (int j = 0; j < loops - 1; ++j) {
        // The last strip's inner radius uses the same fraction as the fan's ring, (loops - 1) /
        // loops, so the two meet without a gap.
        const float radiusLow = float(outerRadius - deltaRadius * (float(j) / loops));
        const float radiusHigh = float(outerRadius - deltaRadius * (float(j + 1) / loops));
        const float texLow = float(radiusLow / outerRadius / 2);
        const float texHigh = float(radiusHigh / outerRadius / 2);
        VertexBatch strip{BatchMode::QuadStrip, {}};
        for (int i = 0; i <= slices; ++i) {
            const MeshVertex low = diskVertex(radiusLow, texLow, sinCache[i], cosCache[i], z, normal);
            const MeshVertex high =
                diskVertex(radiusHigh, texHigh, sinCache[i], cosCache[i], z, normal);
            // Swapping the two rings turns the winding over, matching the direction chosen for the
            // fan.
            strip.vertices.push_back(outside ? low : high);
            strip.vertices.push_back(outside ? high : low);
        }
        batches.push_back(strip);
    }
}

} // namespace

// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope would otherwise be private to this file.
const float kOpenConeApexNormal[3] = {0, 0, 1};

// Strips run from the pole at z = +radius down to z = -radius. Slices and stacks are both capped,
// so n = 240 gives 239 of each; n below 2 or a negative radius gives no batches.
ShapeBatches sphereBatches(double radius, int n) {
    ShapeBatches batches;
    const int slices = gluSlices(n), stacks = gluSlices(n);
    if (slices < 2 || stacks < 1 || radius < 0)
        return batches;
    std::vector<float> sinSlice(slices + 1), cosSlice(slices + 1);
    std::vector<float> sinStackNormal(stacks + 1), cosStackNormal(stacks + 1);
    std::vector<float> sinStack(stacks + 1), cosStack(stacks + 1);
    for (int i = 0; i < slices; ++i) {
        const float angle = float(2 * kPi * i / slices);
        sinSlice[i] = float(std::sin(angle));
        cosSlice[i] = float(std::cos(angle));
    }
    for (int j = 0; j <= stacks; ++j) {
        const float angle = float(kPi * j / stacks);
        sinStackNormal[j] = float(std::sin(angle));
        cosStackNormal[j] = float(std::cos(angle));
        sinStack[j] = float(radius * std::sin(angle));
        cosStack[j] = float(radius * std::cos(angle));
    }
    // Both poles come to a point.
    sinStack[0] = 0;
    // The sine of pi rounded to float is slightly off zero, which would leave a tiny open ring.
    // Only the positions are forced; the normals keep the computed sine.
    sinStack[stacks] = 0;
    sinSlice[slices] = sinSlice[0];
    cosSlice[slices] = cosSlice[0];

    for (int j = 0; j < stacks; ++j) {
        const float zLow = cosStack[j], zHigh = cosStack[j + 1];
        const float sinLow = sinStack[j], sinHigh = sinStack[j + 1];
        VertexBatch strip{BatchMode::QuadStrip, {}};
        for (int i = 0; i <= slices; ++i) {
            const float s = 1 - float(i) / slices;
            // The normal is the unit direction from the centre, built without the radius, so a
            // sphere of radius 0 still has normals.
            const float normalHigh[3] = {sinSlice[i] * sinStackNormal[j + 1],
                                         cosSlice[i] * sinStackNormal[j + 1],
                                         cosStackNormal[j + 1]};
            // The ring of j + 1 comes first because z falls as j grows; this gives the same
            // outward winding as the cylinder side, where z rises. t is 1 at the +z pole and 0 at
            // the other.
            strip.vertices.push_back(vertex(sinHigh * sinSlice[i], sinHigh * cosSlice[i], zHigh,
                                            normalHigh, s, 1 - float(j + 1) / stacks));
            const float normalLow[3] = {sinSlice[i] * sinStackNormal[j],
                                        cosSlice[i] * sinStackNormal[j], cosStackNormal[j]};
            strip.vertices.push_back(vertex(sinLow * sinSlice[i], sinLow * cosSlice[i], zLow,
                                            normalLow, s, 1 - float(j) / stacks));
        }
        batches.push_back(strip);
    }
    return batches;
}

// With n = 10 and both radii positive this gives 30 batches: 10 side strips, then a fan and 9
// rings for each cap. Each piece checks its own sizes, so a cap can appear where the side is
// refused. The top cap has to stay last for kOpenConeApexNormal to hold.
ShapeBatches cylinderBatches(double height, double bottomRadius, double topRadius, int n) {
    ShapeBatches batches;
    addCylinderSide(batches, bottomRadius, topRadius, height, n, n);
    if (bottomRadius > 0)
        addDisk(batches, bottomRadius, n, n, false, 0);
    if (topRadius > 0)
        addDisk(batches, topRadius, n, n, true, float(height));
    return batches;
}

ShapeBatches boxBatches(double x, double y, double z) {
    // OpenGL turns normals by the inverse transpose of the scale: the cofactors,
    // with the determinant's sign; a flat box keeps its cofactors' direction.
    const double scale[3] = {x, y, z};
    const double cofactor[3] = {y * z, x * z, x * y};
    const double sign = x * y * z < 0 ? -1 : 1;
    VertexBatch quads{BatchMode::Quads, {}};
    for (const CubeFace& face : kUnitCube) {
        float normal[3];
        for (int k = 0; k < 3; ++k)
            normal[k] = float(sign * face.normal[k] * cofactor[k]);
        if (normal[0] == 0 && normal[1] == 0 && normal[2] == 0)
            for (int k = 0; k < 3; ++k)
                normal[k] = float(face.normal[k]);
        for (const auto& corner : face.corners)
            quads.vertices.push_back(vertex(float(corner[0] * scale[0]), float(corner[1] * scale[1]),
                                            float(corner[2] * scale[2]), normal));
    }
    return {quads};
}

ShapeBatches triangleBatches(const double c[9]) {
    const Vec3d n = triangleNormal(vec3At(c), vec3At(c + 3), vec3At(c + 6));
    const float normal[3] = {float(n.x), float(n.y), float(n.z)};
    VertexBatch triangle{BatchMode::Triangles, {}};
    for (int k = 0; k < 3; ++k)
        triangle.vertices.push_back(
            vertex(float(c[3 * k]), float(c[3 * k + 1]), float(c[3 * k + 2]), normal));
    return {triangle};
}

ShapeBatches openConeBatches(double height, double radius, int divisionCount,
                             const float apexNormal[3]) {
    VertexBatch fan{BatchMode::TriangleFan, {vertex(0, 0, 0, apexNormal)}};
    forEachOpenConeRimPoint(height, radius, divisionCount, [&](Vec3d point, Vec3d normal) {
        const float n[3] = {float(normal.x), float(normal.y), float(normal.z)};
        fan.vertices.push_back(vertex(float(point.x), float(point.y), float(point.z), n));
    });
    return {fan};
}
