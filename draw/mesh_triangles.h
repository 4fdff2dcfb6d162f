// Indexed triangle meshes of the shapes' vertex batches (draw/shape_mesh.h), for
// scene files. Pure arithmetic.
#pragma once

#include "draw/shape_mesh.h"

#include <cstdint>
#include <vector>

// Indexed triangles with unit normals. Each triangle is wound counter-clockwise
// seen from the side its normals face, so a viewer that lights a back face with
// the reversed normal lights the shape as OpenGL does; triangles of no area are
// left out, as they draw nothing.
struct ShapeMesh {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;  // three per triangle
};

ShapeMesh meshFromBatches(const ShapeBatches& batches);
