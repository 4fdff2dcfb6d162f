// Buffer views and accessors appended to the model's one buffer.
#include "render/gltf_buffer.h"

#include <algorithm>
#include <cstring>
#include <limits>

// Appends data to the model's buffer 0 and returns the index of the new view or accessor.
// addFloats and addIndices send their raw bytes through addView and then describe them in an
// accessor, while addBytes stops at the view. The methods address buffer 0 directly, so the model
// must have no buffers when this constructor adds one.
GltfBuffer::GltfBuffer(tinygltf::Model& target) : model(target) {
    model.buffers.emplace_back();
}

int GltfBuffer::addView(const unsigned char* data, size_t size, int target) {
    std::vector<unsigned char>& bytes = model.buffers[0].data;
    // Padding goes before a view, not after it: at 10 bytes two zeros are added and the view
    // starts at 12. byteLength leaves the padding out.
    while (bytes.size() % 4 != 0)
        bytes.push_back(0);
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = bytes.size();
    view.byteLength = size;
    view.target = target;
    bytes.insert(bytes.end(), data, data + size);
    model.bufferViews.push_back(view);
    return int(model.bufferViews.size() - 1);
}

int GltfBuffer::addFloats(const std::vector<float>& values, int components, bool vertexAttribute) {
    static const int kTypes[] = {TINYGLTF_TYPE_SCALAR, TINYGLTF_TYPE_VEC2, TINYGLTF_TYPE_VEC3,
                                 TINYGLTF_TYPE_VEC4};
    tinygltf::Accessor accessor;
    accessor.bufferView =
        addView(reinterpret_cast<const unsigned char*>(values.data()), values.size() * sizeof(float),
                vertexAttribute ? TINYGLTF_TARGET_ARRAY_BUFFER : 0);
    accessor.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
    accessor.count = values.size() / size_t(components);
    // components must be 1 to 4; 3 picks VEC3.
    accessor.type = kTypes[components - 1];
    accessor.minValues.assign(components, std::numeric_limits<double>::infinity());
    accessor.maxValues.assign(components, -std::numeric_limits<double>::infinity());
    for (size_t i = 0; i < values.size(); ++i) {
        // Vectors lie one after another, so with 3 components value 7 is the y of the third vector
        // and updates bound 1.
        const size_t k = i % size_t(components);
        accessor.minValues[k] = std::min(accessor.minValues[k], double(values[i]));
        accessor.maxValues[k] = std::max(accessor.maxValues[k], double(values[i]));
    }
    model.accessors.push_back(accessor);
    return int(model.accessors.size() - 1);
}

int GltfBuffer::addIndices(const std::vector<uint32_t>& indices) {
    const uint32_t largest = indices.empty() ? 0 : *std::max_element(indices.begin(), indices.end());
    tinygltf::Accessor accessor;
    // 65535 is the primitive restart value of unsigned shorts, so a largest index of 65534 still
    // fits and 65535 goes to unsigned ints.
    if (largest < 65535) {
        // This narrowed copy may end with the block because addView copies its bytes into the
        // buffer.
        std::vector<uint16_t> shorts(indices.begin(), indices.end());
        accessor.bufferView =
            addView(reinterpret_cast<const unsigned char*>(shorts.data()),
                    shorts.size() * sizeof(uint16_t), TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
        accessor.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
    } else {
        accessor.bufferView =
            addView(reinterpret_cast<const unsigned char*>(indices.data()),
                    indices.size() * sizeof(uint32_t), TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
        accessor.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
    }
    accessor.count = indices.size();
    accessor.type = TINYGLTF_TYPE_SCALAR;
    model.accessors.push_back(accessor);
    return int(model.accessors.size() - 1);
}

int GltfBuffer::addBytes(const std::vector<unsigned char>& bytes) {
    return addView(bytes.data(), bytes.size(), 0);
}

void GltfBuffer::reserve(size_t moreBytes) {
    std::vector<unsigned char>& bytes = model.buffers[0].data;
    // vector::reserve takes a total, so the bytes already held are counted in.
    bytes.reserve(bytes.size() + moreBytes);
}
