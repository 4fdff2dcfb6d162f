// Indexed triangles of the shapes' vertex batches: the batches' modes taken
// apart, equal vertices stored once, slivers left out, windings set by the normals.
#include "draw/mesh_triangles.h"

#include <array>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace {

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void faceNormal(const MeshVertex& a, const MeshVertex& b, const MeshVertex& c, double out[3]) {
    const double e1[3] = {double(b.position[0]) - a.position[0],
                          double(b.position[1]) - a.position[1],
                          double(b.position[2]) - a.position[2]};
    const double e2[3] = {double(c.position[0]) - a.position[0],
                          double(c.position[1]) - a.position[1],
                          double(c.position[2]) - a.position[2]};
    out[0] = e1[1] * e2[2] - e1[2] * e2[1];
    out[1] = e1[2] * e2[0] - e1[0] * e2[2];
    out[2] = e1[0] * e2[1] - e1[1] * e2[0];
}

// True when the triangle, of the given face normal, covers no area (two corners
// on one point, or all on a line).
bool hasNoArea(const MeshVertex& a, const MeshVertex& b, const MeshVertex& c,
               const double normal[3]) {
    double edge[3][3];
    for (int k = 0; k < 3; ++k) {
        edge[0][k] = double(b.position[k]) - a.position[k];
        edge[1][k] = double(c.position[k]) - a.position[k];
        edge[2][k] = double(c.position[k]) - b.position[k];
    }
    const double longest = std::fmax(dot(edge[0], edge[0]), std::fmax(dot(edge[1], edge[1]),
                                                                       dot(edge[2], edge[2])));
    return dot(normal, normal) <= 1e-20 * longest * longest;
}

// The unit vector along v; a zero normal (only a shape of no size has one) becomes +z.
void normalise(float v[3]) {
    const double size = std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1] + double(v[2]) * v[2]);
    if (!(size > 0) || !std::isfinite(size)) {
        v[0] = v[1] = 0;
        v[2] = 1;
        return;
    }
    for (int k = 0; k < 3; ++k)
        v[k] = float(v[k] / size);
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
            normalise(v.normal);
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
            double face[3];
            faceNormal(va, vb, vc, face);
            if (hasNoArea(va, vb, vc, face))
                continue;
            double normals[3] = {};
            for (const MeshVertex* v : {&va, &vb, &vc})
                for (int k = 0; k < 3; ++k)
                    normals[k] += v->normal[k];
            if (dot(face, normals) < 0)
                std::swap(b, c);
            mesh.indices.push_back(indexOf(a));
            mesh.indices.push_back(indexOf(b));
            mesh.indices.push_back(indexOf(c));
        }
    }
    return mesh;
}
