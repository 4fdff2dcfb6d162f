// A frame record's bytes: fixed-size numbers copied as they are, each list and
// text led by its count, read back with every count checked against what is left.
#include "render/run/frame_record.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace {

class ByteWriter {
public:
    template <typename Number> void put(Number value) {
        static_assert(std::is_arithmetic<Number>::value, "a number");
        putBytes(&value, sizeof value);
    }
    template <typename Number, size_t Count> void putArray(const Number (&values)[Count]) {
        putBytes(values, sizeof values);
    }
    void putText(const std::string& text) {
        put<uint64_t>(text.size());
        putBytes(text.data(), text.size());
    }
    void putBytes(const void* data, size_t size) {
        const unsigned char* from = static_cast<const unsigned char*>(data);
        bytes.insert(bytes.end(), from, from + size);
    }

    std::vector<unsigned char> bytes;
};

class ByteReader {
public:
    ByteReader(const unsigned char* data, size_t size) : at(data), left(size) {}

    template <typename Number> bool get(Number& value) { return getBytes(&value, sizeof value); }
    template <typename Number, size_t Count> bool getArray(Number (&values)[Count]) {
        return getBytes(values, sizeof values);
    }
    // A count of items of itemSize bytes each, that the bytes left can hold.
    bool getCount(size_t itemSize, size_t& count) {
        uint64_t value = 0;
        if (!get(value) || value > left / itemSize)
            return false;
        count = size_t(value);
        return true;
    }
    bool getText(std::string& text) {
        size_t size = 0;
        if (!getCount(1, size))
            return false;
        text.assign(reinterpret_cast<const char*>(at), size);
        skip(size);
        return true;
    }
    bool getBytes(void* data, size_t size) {
        if (size > left)
            return false;
        std::memcpy(data, at, size);
        skip(size);
        return true;
    }
    const unsigned char* current() const { return at; }
    void skip(size_t size) {
        at += size;
        left -= size;
    }
    bool atEnd() const { return left == 0; }

private:
    const unsigned char* at;
    size_t left;
};

void putMaterial(ByteWriter& out, const CapturedMaterial& material) {
    out.putArray(material.ambient);
    out.putArray(material.diffuse);
    out.putArray(material.emission);
}

bool getMaterial(ByteReader& in, CapturedMaterial& material) {
    return in.getArray(material.ambient) && in.getArray(material.diffuse) &&
           in.getArray(material.emission);
}

void putShape(ByteWriter& out, const CapturedShape& shape) {
    out.put<int32_t>(int32_t(shape.kind));
    out.putArray(shape.args);
    out.put<int32_t>(shape.argCount);
    out.put<uint64_t>(shape.quad.size());
    for (const CapturedVertex& vertex : shape.quad) {
        out.putArray(vertex.position);
        out.putArray(vertex.normal);
        out.putArray(vertex.texCoord);
    }
    out.putText(shape.group);
    out.putText(shape.part);
    out.putArray(shape.worldFromShape.entries);
    putMaterial(out, shape.material);
    out.put<int32_t>(shape.texture);
}

bool getShape(ByteReader& in, CapturedShape& shape) {
    int32_t kind = 0, argCount = 0, texture = 0;
    size_t vertices = 0;
    if (!in.get(kind) || kind < 0 || kind > int32_t(CapturedKind::Quad) ||
        !in.getArray(shape.args) || !in.get(argCount) || argCount < 0 || argCount > 9 ||
        !in.getCount(sizeof(CapturedVertex), vertices))
        return false;
    shape.kind = CapturedKind(kind);
    shape.argCount = argCount;
    shape.quad.resize(vertices);
    for (CapturedVertex& vertex : shape.quad)
        if (!in.getArray(vertex.position) || !in.getArray(vertex.normal) ||
            !in.getArray(vertex.texCoord))
            return false;
    if (!in.getText(shape.group) || !in.getText(shape.part) ||
        !in.getArray(shape.worldFromShape.entries) || !getMaterial(in, shape.material) ||
        !in.get(texture))
        return false;
    shape.texture = texture;
    return true;
}

void putLight(ByteWriter& out, const CapturedLight& light) {
    out.put<int32_t>(int32_t(light.kind));
    out.putArray(light.position);
    out.putArray(light.direction);
    out.putArray(light.diffuse);
    out.putArray(light.specular);
    out.put(light.cutoffDegrees);
    out.put(light.exponent);
}

bool getLight(ByteReader& in, CapturedLight& light) {
    int32_t kind = 0;
    if (!in.get(kind) || kind < 0 || kind > int32_t(CapturedLightKind::Spot))
        return false;
    light.kind = CapturedLightKind(kind);
    return in.getArray(light.position) && in.getArray(light.direction) &&
           in.getArray(light.diffuse) && in.getArray(light.specular) &&
           in.get(light.cutoffDegrees) && in.get(light.exponent);
}

void putCapture(ByteWriter& out, const SceneCapture& capture) {
    out.put<uint64_t>(capture.shapes.size());
    for (const CapturedShape& shape : capture.shapes)
        putShape(out, shape);
    out.put<uint64_t>(capture.lights.size());
    for (const CapturedLight& light : capture.lights)
        putLight(out, light);
    const CapturedCamera& camera = capture.camera;
    out.putArray(camera.viewFromWorld.entries);
    out.put(camera.yFovDegrees);
    out.put(camera.aspectRatio);
    out.put(camera.zNear);
    out.put(camera.zFar);
}

// The smallest a shape or a light takes in the bytes, for the check of their counts.
constexpr size_t kLeastShapeBytes = 4 + 9 * 8 + 4 + 8 + 8 + 8 + 16 * 8 + 12 * 4 + 4;
constexpr size_t kLeastLightBytes = 4 + 7 * 8 + 8 * 4 + 2 * 8;

bool getCapture(ByteReader& in, SceneCapture& capture) {
    size_t shapes = 0, lights = 0;
    if (!in.getCount(kLeastShapeBytes, shapes))
        return false;
    capture.shapes.resize(shapes);
    for (CapturedShape& shape : capture.shapes)
        if (!getShape(in, shape))
            return false;
    if (!in.getCount(kLeastLightBytes, lights))
        return false;
    capture.lights.resize(lights);
    for (CapturedLight& light : capture.lights)
        if (!getLight(in, light))
            return false;
    CapturedCamera& camera = capture.camera;
    return in.getArray(camera.viewFromWorld.entries) && in.get(camera.yFovDegrees) &&
           in.get(camera.aspectRatio) && in.get(camera.zNear) && in.get(camera.zFar);
}

bool getFlag(ByteReader& in, bool& flag) {
    uint8_t value = 0;
    if (!in.get(value) || value > 1)
        return false;
    flag = value == 1;
    return true;
}

bool getBytes(ByteReader& in, std::vector<unsigned char>& bytes) {
    size_t size = 0;
    if (!in.getCount(1, size))
        return false;
    bytes.assign(in.current(), in.current() + size);
    in.skip(size);
    return true;
}

// The picture's size, its pixels (all of them, or none) and its PNG bytes.
bool getPicture(ByteReader& in, FrameRecord& record) {
    int32_t width = 0, height = 0;
    size_t size = 0;
    if (!in.get(width) || !in.get(height) || width < 1 || height < 1 || !in.getCount(1, size) ||
        (size != 0 && (size / 3 / size_t(width) != size_t(height) ||
                       size != size_t(width) * size_t(height) * 3)))
        return false;
    record.width = width;
    record.height = height;
    record.pixels.assign(in.current(), in.current() + size);
    in.skip(size);
    return getFlag(in, record.hasPng) && (!record.hasPng || getBytes(in, record.png));
}

}  // namespace

std::vector<unsigned char> encodeFrameRecord(const FrameRecord& record) {
    ByteWriter out;
    out.bytes.reserve(record.pixels.size() + record.png.size() + record.rayScene.size() + 4096);
    out.put<int32_t>(record.frame);
    out.put<uint8_t>(record.hasPicture);
    if (record.hasPicture) {
        out.put<int32_t>(record.width);
        out.put<int32_t>(record.height);
        out.put<uint64_t>(record.pixels.size());
        out.putBytes(record.pixels.data(), record.pixels.size());
        out.put<uint8_t>(record.hasPng);
        if (record.hasPng) {
            out.put<uint64_t>(record.png.size());
            out.putBytes(record.png.data(), record.png.size());
        }
    }
    out.put<uint8_t>(record.hasRayScene);
    if (record.hasRayScene)
        out.putText(record.rayScene);
    out.put<uint8_t>(record.hasCapture);
    if (record.hasCapture)
        putCapture(out, record.capture);
    out.putText(record.error);
    return std::move(out.bytes);
}

bool decodeFrameRecord(const unsigned char* bytes, size_t size, FrameRecord& record,
                       std::string& error) {
    ByteReader in(bytes, size);
    record = FrameRecord();
    int32_t frame = 0;
    const bool whole =
        in.get(frame) && frame >= 0 && getFlag(in, record.hasPicture) &&
        (!record.hasPicture || getPicture(in, record)) && getFlag(in, record.hasRayScene) &&
        (!record.hasRayScene || in.getText(record.rayScene)) && getFlag(in, record.hasCapture) &&
        (!record.hasCapture || getCapture(in, record.capture)) && in.getText(record.error) &&
        in.atEnd();
    if (whole) {
        record.frame = frame;
        return true;
    }
    error = "a frame record of " + std::to_string(size) + " bytes is damaged";
    return false;
}
