// The .glb container around tinygltf's JSON, laid out as tinygltf lays it out:
// the JSON padded with spaces and the binary chunk with zeros to 4 bytes.
#include "export/gltf/glb_writer.h"

#include <cstdint>
#include <sstream>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t kGlbVersion = 2;
constexpr uint32_t kJsonChunk = 0x4E4F534A;  // "JSON"
constexpr uint32_t kBinChunk = 0x004E4942;   // "BIN\0"
constexpr size_t kGlbHeaderSize = 12;
constexpr size_t kChunkHeaderSize = 8;
// How the JSON gives buffer 0 (no name, no extras) when its data is empty.
const std::string kEmptyBuffers = "\"buffers\":[{\"byteLength\":0}]";

void writeWord(std::ostream& out, uint32_t value) {
    const char bytes[4] = {char(value & 0xff), char((value >> 8) & 0xff),
                           char((value >> 16) & 0xff), char((value >> 24) & 0xff)};
    out.write(bytes, 4);
}

uint32_t readWord(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (int k = 3; k >= 0; --k)
        value = (value << 8) | uint32_t(static_cast<unsigned char>(bytes[at + size_t(k)]));
    return value;
}

size_t paddingOf(size_t size) { return (4 - size % 4) % 4; }

bool tinygltfGlb(const tinygltf::Model& model, std::ostream& out, std::string& error) {
    tinygltf::TinyGLTF writer;
    if (!writer.WriteGltfSceneToStream(&model, out, false, true)) {
        error = "the glTF library could not write the scene";
        return false;
    }
    return true;
}

// Holds buffer 0's data aside while it lives.
class DataAside {
public:
    explicit DataAside(tinygltf::Buffer& held) : buffer(held) { data.swap(buffer.data); }
    ~DataAside() { data.swap(buffer.data); }
    DataAside(const DataAside&) = delete;
    DataAside& operator=(const DataAside&) = delete;

private:
    tinygltf::Buffer& buffer;
    std::vector<unsigned char> data;
};

// The JSON tinygltf makes of the model with no data in buffer 0, taken from
// its .glb; empty when that .glb is not laid out as expected.
bool jsonWithoutData(tinygltf::Model& model, std::string& json, std::string& error) {
    std::ostringstream glb;
    {
        DataAside aside(model.buffers[0]);
        if (!tinygltfGlb(model, glb, error))
            return false;
    }
    const std::string bytes = glb.str();
    if (bytes.size() < kGlbHeaderSize + kChunkHeaderSize)
        return true;
    const size_t length = readWord(bytes, kGlbHeaderSize);
    if (bytes.size() < kGlbHeaderSize + kChunkHeaderSize + length)
        return true;
    json = bytes.substr(kGlbHeaderSize + kChunkHeaderSize, length);
    while (!json.empty() && json.back() == ' ')  // tinygltf's padding; its JSON ends in '}'
        json.pop_back();
    return true;
}

} // namespace

bool writeGlb(tinygltf::Model& model, std::ostream& out, std::string& error) {
    if (model.buffers.size() != 1 || !model.buffers[0].uri.empty())
        return tinygltfGlb(model, out, error);
    std::string json;
    if (!jsonWithoutData(model, json, error))
        return false;
    const std::vector<unsigned char>& bin = model.buffers[0].data;
    const size_t found = json.find(kEmptyBuffers);
    if (found == std::string::npos || json.find(kEmptyBuffers, found + 1) != std::string::npos)
        return tinygltfGlb(model, out, error);  // not as expected: tinygltf's own, with its copy
    json.replace(found, kEmptyBuffers.size(),
                 "\"buffers\":[{\"byteLength\":" + std::to_string(bin.size()) + "}]");

    const size_t jsonPadding = paddingOf(json.size());
    const size_t binPadding = paddingOf(bin.size());
    const size_t length = kGlbHeaderSize + kChunkHeaderSize + json.size() + jsonPadding +
                          (bin.empty() ? 0 : kChunkHeaderSize + bin.size() + binPadding);
    if (length > UINT32_MAX) {
        error = "the scene is larger than a .glb file can hold (4 GiB)";
        return false;
    }
    out.write("glTF", 4);
    writeWord(out, kGlbVersion);
    writeWord(out, uint32_t(length));
    writeWord(out, uint32_t(json.size() + jsonPadding));
    writeWord(out, kJsonChunk);
    out.write(json.data(), std::streamsize(json.size()));
    out.write("   ", std::streamsize(jsonPadding));
    if (!bin.empty()) {
        writeWord(out, uint32_t(bin.size() + binPadding));
        writeWord(out, kBinChunk);
        out.write(reinterpret_cast<const char*>(bin.data()), std::streamsize(bin.size()));
        out.write("\0\0\0", std::streamsize(binPadding));
    }
    return true;
}
