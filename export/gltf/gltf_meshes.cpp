// Meshes of the captured shapes from the shapes' own vertex streams.
#include "export/gltf/gltf_meshes.h"

#include "draw/mesh_triangles.h"

#include <cstdio>

namespace {

// Turns captured shapes into glTF meshes, reusing what it has already stored. A shape is spelled
// out as a text key; a new geometry is tessellated into batches, made into triangles and written
// to the buffer as accessors, which are then kept as a primitive without material. A second map
// holds the finished meshes by geometry and material, so one geometry in two materials gives two
// meshes over the same accessors. Numbers in the keys have seventeen digits, so different doubles
// never share a key.
std::string numbersKey(const double* values, int count) {
    std::string key;
    char text[32];
    for (int i = 0; i < count; ++i) {
        std::snprintf(text, sizeof text, "%.17g,", values[i]);
        key += text;
    }
    return key;
}

// The meaning of args depends on the kind: a box reads three sizes, a triangle nine coordinates. A
// quad uses its captured corners instead and leaves the switch to be built below.
ShapeBatches batchesOf(const CapturedShape& shape, const GltfTessellation& tessellation) {
    const double* a = shape.args;
    switch (shape.kind) {
    case CapturedKind::Sphere: return sphereBatches(a[0], tessellation.quadricSlices);
    case CapturedKind::Box: return boxBatches(a[0], a[1], a[2]);
    case CapturedKind::Cylinder: return cylinderBatches(a[0], a[1], a[2], tessellation.quadricSlices);
    case CapturedKind::Triangle: return triangleBatches(a);
    case CapturedKind::OpenCone:
        return openConeBatches(a[0], a[1], tessellation.coneDivisions, kOpenConeApexNormal);
    case CapturedKind::Quad: break;
    }
    VertexBatch quad{BatchMode::Quads, {}};
    for (const CapturedVertex& c : shape.quad) {
        MeshVertex v{};
        for (int k = 0; k < 3; ++k) {
            v.position[k] = float(c.position[k]);
            v.normal[k] = float(c.normal[k]);
        }
        v.texCoord[0] = float(c.texCoord[0]);
        v.texCoord[1] = float(c.texCoord[1]);
        quad.vertices.push_back(v);
    }
    return {quad};
}

} // namespace

const char* capturedKindName(CapturedKind kind) {
    switch (kind) {
    case CapturedKind::Sphere: return "sphere";
    case CapturedKind::Box: return "box";
    case CapturedKind::Cylinder: return "cylinder";
    case CapturedKind::Triangle: return "triangle";
    case CapturedKind::OpenCone: return "open cone";
    case CapturedKind::Quad: return "quad";
    }
    return "shape";
}

std::string shapeName(const CapturedShape& shape) {
    return shape.part.empty() ? capturedKindName(shape.kind) : shape.part;
}

// The box, triangle and open cone leave their texture coordinates at 0, so a texture on them would
// show a single point.
bool givesTexCoords(CapturedKind kind) {
    return kind == CapturedKind::Sphere || kind == CapturedKind::Cylinder ||
           kind == CapturedKind::Quad;
}

// The tessellation is not part of the key because it is fixed for the life of a GltfMeshes; a key
// is only meaningful within one such object.
std::string shapeGeometryKey(const CapturedShape& shape) {
    std::string key = std::string(capturedKindName(shape.kind)) + ":" +
                      numbersKey(shape.args, shape.argCount);
    for (const CapturedVertex& v : shape.quad)
        key += numbersKey(v.position, 3) + numbersKey(v.normal, 3) + numbersKey(v.texCoord, 2);
    return key;
}

GltfMeshes::GltfMeshes(tinygltf::Model& target, GltfBuffer& data,
                       const GltfTessellation& shapesTessellation)
    : model(target), buffer(data), tessellation(shapesTessellation) {}

int GltfMeshes::meshOf(const CapturedShape& shape, bool textured, int material) {
    // Texturing belongs to the key because the two variants have different attributes; each stores
    // its own accessors.
    const std::string geometryKey = shapeGeometryKey(shape) + (textured ? "/textured" : "/plain");
    const std::string key = geometryKey + "/" + std::to_string(material);
    auto found = meshes.find(key);
    if (found != meshes.end())
        return found->second;
    tinygltf::Primitive primitive;
    // The -1 is stored under the key, so a shape without triangles is turned down at once the next
    // time.
    if (!geometryOf(shape, geometryKey, textured, primitive))
        return meshes[key] = -1;
    // Set after geometryOf, which overwrites the whole primitive and whose stored copy must stay
    // free of any one material.
    primitive.material = material;
    primitive.mode = TINYGLTF_MODE_TRIANGLES;
    tinygltf::Mesh mesh;
    mesh.name = shapeName(shape);
    mesh.primitives.push_back(primitive);
    model.meshes.push_back(mesh);
    return meshes[key] = int(model.meshes.size() - 1);
}

bool GltfMeshes::geometryOf(const CapturedShape& shape, const std::string& key, bool textured,
                            tinygltf::Primitive& primitive) {
    auto found = geometries.find(key);
    if (found != geometries.end()) {
        primitive = found->second;
        // No attributes is the mark of a geometry that was tried before and had no triangles.
        return !primitive.attributes.empty();
    }
    const ShapeMesh mesh = meshFromBatches(batchesOf(shape, tessellation));
    if (!mesh.indices.empty()) {
        std::vector<float> positions, normals, texCoords;
        for (const MeshVertex& v : mesh.vertices) {
            positions.insert(positions.end(), v.position, v.position + 3);
            normals.insert(normals.end(), v.normal, v.normal + 3);
            // The images are stored upright: OpenGL's first row, t = 0, is their last.
            texCoords.insert(texCoords.end(), {v.texCoord[0], 1 - v.texCoord[1]});
        }
        primitive.attributes["POSITION"] = buffer.addFloats(positions, 3, true);
        primitive.attributes["NORMAL"] = buffer.addFloats(normals, 3, true);
        // The coordinates are gathered either way but written only when used, which keeps unused
        // data out of the buffer.
        if (textured)
            primitive.attributes["TEXCOORD_0"] = buffer.addFloats(texCoords, 2, true);
        primitive.indices = buffer.addIndices(mesh.indices);
    }
    // Stored even when empty, so a degenerate shape is tessellated only once, whatever materials
    // it comes with.
    geometries[key] = primitive;
    return !primitive.attributes.empty();
}
