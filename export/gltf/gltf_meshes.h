// The captured shapes' meshes in a glTF model, as the shapes draw them at the
// frame's tessellation: positions, unit normals, texture coordinates where the
// shape gives them and the texture is used, triangle indices. Each geometry's
// accessors are stored once, and each geometry with a material is one mesh.
#pragma once

#include "export/gltf/gltf_buffer.h"
#include "export/gltf/gltf_scene.h"

#include <map>
#include <string>

// The shape's kind as a word ("sphere", "open cone", ...), for names.
const char* capturedKindName(CapturedKind kind);

// The name of the shape's node, mesh and material: its part, or else its kind's word.
std::string shapeName(const CapturedShape& shape);

// Shapes that give texture coordinates: GLU's quadrics and the floor and walls.
bool givesTexCoords(CapturedKind kind);

// What a shape's mesh depends on: its kind, its arguments and, for a quad, its corners.
std::string shapeGeometryKey(const CapturedShape& shape);

class GltfMeshes {
public:
    GltfMeshes(tinygltf::Model& model, GltfBuffer& buffer, const GltfTessellation& tessellation);

    // The mesh of the shape with the material, its texture coordinates only
    // when textured; -1 when the shape covers no area (a triangle on a line).
    int meshOf(const CapturedShape& shape, bool textured, int material);

private:
    // The accessors of the geometry (of key geometryKey) in primitive; false when
    // it has no triangles.
    bool geometryOf(const CapturedShape& shape, const std::string& geometryKey, bool textured,
                    tinygltf::Primitive& primitive);

    tinygltf::Model& model;
    GltfBuffer& buffer;
    GltfTessellation tessellation;
    std::map<std::string, tinygltf::Primitive> geometries;  // by geometry and texturing
    std::map<std::string, int> meshes;                      // by geometry and material
};
