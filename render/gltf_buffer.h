// The one binary buffer of a .glb file, filled through tinygltf's model: each
// piece of data gets its own buffer view (aligned to 4 bytes) and, for vertex,
// index and animation data, an accessor with the bounds the format asks for.
#pragma once

#include <tiny_gltf.h>

#include <cstdint>
#include <vector>

class GltfBuffer {
public:
    // Adds buffer 0 to the model; the model must outlive this object.
    explicit GltfBuffer(tinygltf::Model& model);

    // An accessor of count vectors of components floats each (1, 2, 3 or 4:
    // SCALAR, VEC2, VEC3, VEC4) with their minimum and maximum; vertex data
    // (vertexAttribute) gets the array buffer target.
    int addFloats(const std::vector<float>& values, int components, bool vertexAttribute);

    // An index accessor of unsigned shorts, or unsigned ints where an index needs them.
    int addIndices(const std::vector<uint32_t>& indices);

    // A buffer view of the bytes as they are (an embedded image).
    int addBytes(const std::vector<unsigned char>& bytes);

    // Room for this many more bytes of views, so that adding them copies nothing already in.
    void reserve(size_t moreBytes);

private:
    int addView(const unsigned char* data, size_t size, int target);

    tinygltf::Model& model;
};
