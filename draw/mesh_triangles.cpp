// Indexed triangles of the shapes' vertex batches: the batches' modes taken
// apart, equal vertices stored once, slivers left out, windings set by the normals.
#include "draw/mesh_triangles.h"

#include "common/vector_math.h"

#include <array>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace {

// A float triple in double precision.
Vec3d inDouble(const float* v) { return {double(v[0]), double(v[1]), double(v[2])}; }

Vec3d faceNormal(const MeshVertex& a, const MeshVertex& b, const MeshVertex& c) {
    const Vec3d corner = inDouble(a.position);
    return cross(inDouble(b.position) - corner, inDouble(c.position) - corner);
}

// True when the triangle, of the given face normal, covers no area (two corners
// on one point, or all on a line).
bool hasNoArea(const MeshVertex& a, const MeshVertex& b, const MeshVertex& c, Vec3d normal) {
    const Vec3d edge[3] = {inDouble(b.position) - inDouble(a.position),
                           inDouble(c.position) - inDouble(a.position),
                           inDouble(c.position) - inDouble(b.position)};
    const double longest = std::fmax(dot(edge[0], edge[0]), std::fmax(dot(edge[1], edge[1]),
                                                                       dot(edge[2], edge[2])));
    return dot(normal, normal) <= 1e-20 * longest * longest;
}

// The unit vector along v; a zero normal (only a shape of no size has one) becomes +z.
void normaliseNormal(float v[3]) {
    Vec3d unit = inDouble(v);
    if (!normalise(unit))
        unit = {0, 0, 1};
    v[0] = float(unit.x);
    v[1] = float(unit.y);
    v[2] = float(unit.z);
}

// The corners of each triangle the batch's mode makes, as indices into the batch.
void batchTriangles(const VertexBatch& batch, std::vector<uint32_t>& out) {
    const uint32_t count = uint32_t(batch.vertices.size());
    auto add = [&out](uint32_t a, uint32_t b, uint32_t c) {
        out.push_back(a);
        out.push_back(b);
        out.push_back(c);
    };
    switch (batch.mode) {
    case BatchMode::Triangles:
        for (uint32_t i = 0; i + 2 < count; i += 3)
            add(i, i + 1, i + 2);
        break;
    case BatchMode::TriangleFan:
        for (uint32_t i = 1; i + 1 < count; ++i)
            add(0, i, i + 1);
        break;
    case BatchMode::QuadStrip:
        for (uint32_t i = 0; i + 3 < count; i += 2) {
            add(i, i + 1, i + 3);
            add(i, i + 3, i + 2);
        }
        break;
    case BatchMode::Quads:
        for (uint32_t i = 0; i + 3 < count; i += 4) {
            add(i, i + 1, i + 2);
            add(i, i + 2, i + 3);
        }
        break;
    }
}

// A vertex's eight floats as bits, to find equal vertices.
using VertexBits = std::array<uint32_t, 8>;

struct VertexBitsHash {
    size_t operator()(const VertexBits& bits) const {
        uint64_t hash = 1469598103934665603ull;  // FNV-1a over the words
        for (uint32_t word : bits)
            hash = (hash ^ word) * 1099511628211ull;
        return size_t(hash);
    }
};

} // namespace

ShapeMesh meshFromBatches(const ShapeBatches& batches) {
    ShapeMesh mesh;
    std::vector<uint32_t> corners;
    // Neighbouring strips give their shared row twice: equal vertices are stored once.
    std::unordered_map<VertexBits, uint32_t, VertexBitsHash> stored;
    for (const VertexBatch& given : batches) {
        // Unit normals first: they decide which way each triangle faces.
        VertexBatch batch = given;
        for (MeshVertex& v : batch.vertices)
            normaliseNormal(v.normal);
        corners.clear();
        batchTriangles(batch, corners);
        std::vector<int64_t> newIndex(batch.vertices.size(), -1);
        auto indexOf = [&](uint32_t i) {
            if (newIndex[i] < 0) {
                const MeshVertex& v = batch.vertices[i];
                VertexBits bits;
                std::memcpy(bits.data(), v.position, 3 * sizeof(float));
                std::memcpy(bits.data() + 3, v.normal, 3 * sizeof(float));
                std::memcpy(bits.data() + 6, v.texCoord, 2 * sizeof(float));
                const auto found = stored.emplace(bits, uint32_t(mesh.vertices.size()));
                if (found.second)
                    mesh.vertices.push_back(v);
                newIndex[i] = found.first->second;
            }
            return uint32_t(newIndex[i]);
        };
        for (size_t t = 0; t + 2 < corners.size(); t += 3) {
            uint32_t a = corners[t], b = corners[t + 1], c = corners[t + 2];
            const MeshVertex &va = batch.vertices[a], &vb = batch.vertices[b],
                             &vc = batch.vertices[c];
            const Vec3d face = faceNormal(va, vb, vc);
            if (hasNoArea(va, vb, vc, face))
                continue;
            Vec3d normals{0, 0, 0};
            for (const MeshVertex* v : {&va, &vb, &vc})
                normals = normals + inDouble(v->normal);
            if (dot(face, normals) < 0)
                std::swap(b, c);
            mesh.indices.push_back(indexOf(a));
            mesh.indices.push_back(indexOf(b));
            mesh.indices.push_back(indexOf(c));
        }
    }
    return mesh;
}
