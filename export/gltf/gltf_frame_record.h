// The frames of a glTF file as it keeps them while a run draws: the first
// frame's capture whole (its meshes, materials, lens and lights), and of every
// frame only its nodes' transforms as the file's float keys. A shape whose
// frames are sheared is a parent and a child node in the file; one that is not
// sheared yet keeps its one-node keys, and the changes of its matrix go to a
// temporary file that gives its earlier frames as two nodes should a later
// frame shear it.
#pragma once

#include "draw/scene_capture.h"
#include "export/gltf/gltf_node_keys.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

struct ShapeKeys {
    bool split = false;   // some frame is sheared: the parent and child nodes
    NodeKeys whole;       // the one node, while no frame is sheared
    NodeKeys parent, child;
};

class GltfFrameRecord {
public:
    // Takes the next frame. False, with the reason in error, when the
    // temporary file of matrix changes cannot be written; throws std::bad_alloc
    // when memory runs out.
    bool add(const SceneCapture& frame, std::string& error);

    size_t frameCount() const { return frames; }
    // The first frame that draws other shapes or lights than frame 0, or -1;
    // nothing of it or of later frames is kept.
    int firstDifferentFrame() const { return different; }

    // Frame 0's capture; valid once a frame was added.
    const SceneCapture& first() const { return firstFrame; }
    std::vector<ShapeKeys>& shapes() { return shapeKeys; }
    NodeKeys& camera() { return cameraKeys; }
    std::vector<NodeKeys>& lights() { return lightKeys; }

private:
    void addFirst(const SceneCapture& frame);
    // Each false, with the reason in error, when the temporary file of matrix
    // changes cannot be written (as add).
    bool addLater(const SceneCapture& frame, std::string& error);
    bool splitFromNow(const std::vector<size_t>& shapes, std::string& error);
    bool noteChanges(const SceneCapture& frame, std::string& error);

    size_t frames = 0;
    int different = -1;
    SceneCapture firstFrame;
    std::vector<ShapeKeys> shapeKeys;
    NodeKeys cameraKeys;
    std::vector<NodeKeys> lightKeys;
    // Of the shapes not yet split: the matrix last noted, and the file of the
    // changes of frames 1 on (per frame a count, then shape index and matrix).
    std::vector<Mat4d> noted;
    std::unique_ptr<FILE, int (*)(FILE*)> changes{nullptr, &std::fclose};
};
