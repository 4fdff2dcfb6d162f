// Frames reduced to their nodes' keys as they come; the matrices of shapes not
// yet split are noted on disk, so that memory holds only what the file will.
#include "export/gltf/gltf_frame_record.h"

#include "common/vector_math.h"
#include "export/gltf/gltf_meshes.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Matrices whose columns are orthogonal to this part of their lengths hold one
// node: OpenGL keeps its matrices in single precision, so a rigid frame deep in
// the lamp is off by some 1e-7; the Height stretch of a tipped lamp is far more.
constexpr double kShearTolerance = 1e-5;

// The entries of an affine matrix the node arithmetic reads: all but the last row.
constexpr int kAffineEntries[12] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14};

// A node at position whose +z axis points along zAxis.
NodeTrs facing(const double position[3], const double zAxis[3]) {
    Vec3d z = vec3At(zAxis);
    if (!normalise(z))
        z = {0, 0, 1};
    const bool steep = std::fabs(z.y) > 0.9;
    const Vec3d up{0, steep ? 0.0 : 1.0, steep ? 1.0 : 0.0};
    Vec3d x = cross(up, z);
    normalise(x);
    const Vec3d y = cross(z, x);
    const double rows[3][3] = {{x.x, y.x, z.x}, {x.y, y.y, z.y}, {x.z, y.z, z.z}};
    NodeTrs trs;
    std::copy(position, position + 3, trs.translation);
    quaternionOfRotation(rows, trs.rotation);
    return trs;
}

void addSplit(ShapeKeys& keys, const Mat4d& m) {
    const NodeSplit parts = splitMatrix(m);
    keys.parent.add(parts.parent);
    keys.child.add(parts.child);
}

std::string systemError() { return errno ? std::strerror(errno) : "input/output error"; }

// True when a shape's matrix is one node, not sheared.
bool holdsOneNode(const Mat4d& worldFromShape) {
    return isTrsMatrix(worldFromShape, kShearTolerance);
}

// True when two frames draw the shape as the same mesh and material.
bool sameShape(const CapturedShape& a, const CapturedShape& b) {
    return a.kind == b.kind && a.part == b.part && a.group == b.group &&
           shapeGeometryKey(a) == shapeGeometryKey(b);
}

bool sameLights(const SceneCapture& a, const SceneCapture& b) {
    if (a.lights.size() != b.lights.size())
        return false;
    for (size_t i = 0; i < a.lights.size(); ++i)
        if (a.lights[i].kind != b.lights[i].kind)
            return false;
    return true;
}

bool sameShapes(const SceneCapture& a, const SceneCapture& b) {
    if (a.shapes.size() != b.shapes.size())
        return false;
    for (size_t i = 0; i < a.shapes.size(); ++i)
        if (!sameShape(a.shapes[i], b.shapes[i]))
            return false;
    return true;
}

// The node of a camera with this viewing transform.
NodeTrs cameraNode(const CapturedCamera& camera) {
    return trsOfMatrix(inverseRigid(camera.viewFromWorld));
}

// A spot light at its place shining along its node's -z; a directional light
// turned so that its -z points away from the direction toward it.
NodeTrs lightNode(const CapturedLight& light) {
    if (light.kind == CapturedLightKind::Spot) {
        // A spot light shines along its node's -z.
        const double back[3] = {-light.direction[0], -light.direction[1], -light.direction[2]};
        return facing(light.position, back);
    }
    // position is the direction toward the light: the node's +z.
    const double origin[3] = {0, 0, 0};
    return facing(origin, light.position);
}

} // namespace

bool GltfFrameRecord::add(const SceneCapture& frame, std::string& error) {
    const size_t index = frames;
    if (index == 0) {
        addFirst(frame);
        ++frames;
        return true;
    }
    if (different < 0 && !(sameShapes(firstFrame, frame) && sameLights(firstFrame, frame)))
        different = int(index);
    if (different < 0 && !addLater(frame, error))
        return false;
    ++frames;
    return true;
}

void GltfFrameRecord::addFirst(const SceneCapture& frame) {
    firstFrame = frame;
    shapeKeys.resize(frame.shapes.size());
    noted.resize(frame.shapes.size());
    for (size_t i = 0; i < frame.shapes.size(); ++i) {
        const Mat4d& m = frame.shapes[i].worldFromShape;
        ShapeKeys& keys = shapeKeys[i];
        keys.split = !holdsOneNode(m);
        if (keys.split) {
            addSplit(keys, m);
        } else {
            keys.whole.add(trsOfMatrix(m));
            noted[i] = m;
        }
    }
    cameraKeys.add(cameraNode(frame.camera));
    lightKeys.resize(frame.lights.size());
    for (size_t i = 0; i < frame.lights.size(); ++i)
        lightKeys[i].add(lightNode(frame.lights[i]));
}

bool GltfFrameRecord::addLater(const SceneCapture& frame, std::string& error) {
    std::vector<size_t> shearedNow;
    for (size_t i = 0; i < frame.shapes.size(); ++i)
        if (!shapeKeys[i].split && !holdsOneNode(frame.shapes[i].worldFromShape))
            shearedNow.push_back(i);
    if (!shearedNow.empty() && !splitFromNow(shearedNow, error))
        return false;
    for (size_t i = 0; i < frame.shapes.size(); ++i) {
        const Mat4d& m = frame.shapes[i].worldFromShape;
        if (shapeKeys[i].split)
            addSplit(shapeKeys[i], m);
        else
            shapeKeys[i].whole.add(trsOfMatrix(m));
    }
    if (!noteChanges(frame, error))
        return false;
    cameraKeys.add(cameraNode(frame.camera));
    for (size_t i = 0; i < frame.lights.size(); ++i)
        lightKeys[i].add(lightNode(frame.lights[i]));
    return true;
}

// The shapes turn into two nodes from this frame on: their earlier frames are
// split again from the matrices noted, frame 0's and then the changes on disk.
bool GltfFrameRecord::splitFromNow(const std::vector<size_t>& shapes, std::string& error) {
    std::vector<Mat4d> current(shapeKeys.size());
    std::vector<bool> splitting(shapeKeys.size(), false);
    for (size_t i : shapes) {
        current[i] = firstFrame.shapes[i].worldFromShape;
        splitting[i] = true;
        shapeKeys[i].split = true;
        shapeKeys[i].whole.release();
        addSplit(shapeKeys[i], current[i]);
    }
    FILE* file = changes.get();
    errno = 0;
    if (file && (std::fflush(file) != 0 || std::fseek(file, 0, SEEK_SET) != 0)) {
        error = "cannot read back the matrices noted: " + systemError();
        return false;
    }
    for (size_t f = 1; f < frames; ++f) {
        uint32_t count = 0;
        if (std::fread(&count, sizeof count, 1, file) != 1) {
            error = "cannot read back the matrices noted: " + systemError();
            return false;
        }
        for (uint32_t k = 0; k < count; ++k) {
            uint32_t shape = 0;
            double entries[12];
            if (std::fread(&shape, sizeof shape, 1, file) != 1 ||
                std::fread(entries, sizeof entries, 1, file) != 1 || shape >= current.size()) {
                error = "cannot read back the matrices noted: " + systemError();
                return false;
            }
            if (splitting[shape])
                for (int e = 0; e < 12; ++e)
                    current[shape][kAffineEntries[e]] = entries[e];
        }
        for (size_t i : shapes)
            addSplit(shapeKeys[i], current[i]);
    }
    if (file && std::fseek(file, 0, SEEK_END) != 0) {
        error = "cannot note the matrices: " + systemError();
        return false;
    }
    return true;
}

// Notes the matrices of the shapes not yet split that moved since they were last noted.
bool GltfFrameRecord::noteChanges(const SceneCapture& frame, std::string& error) {
    errno = 0;
    if (!changes) {
        changes.reset(std::tmpfile());
        if (!changes) {
            error = "cannot open a temporary file for the matrices: " + systemError();
            return false;
        }
    }
    std::vector<uint32_t> moved;
    for (size_t i = 0; i < frame.shapes.size(); ++i) {
        const Mat4d& m = frame.shapes[i].worldFromShape;
        // Bit for bit: a -0 that was 0 is a change the file keeps.
        if (!shapeKeys[i].split && std::memcmp(m.data(), noted[i].data(), sizeof m.entries) != 0)
            moved.push_back(uint32_t(i));
    }
    FILE* file = changes.get();
    const uint32_t count = uint32_t(moved.size());
    bool written = std::fwrite(&count, sizeof count, 1, file) == 1;
    for (uint32_t i : moved) {
        const Mat4d& m = frame.shapes[i].worldFromShape;
        double entries[12];
        for (int e = 0; e < 12; ++e)
            entries[e] = m[kAffineEntries[e]];
        written = written && std::fwrite(&i, sizeof i, 1, file) == 1 &&
                  std::fwrite(entries, sizeof entries, 1, file) == 1;
        noted[i] = m;
    }
    if (!written) {
        error = "cannot note the matrices: " + systemError();
        return false;
    }
    return true;
}
