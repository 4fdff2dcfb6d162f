// The --gltf files read back with tinygltf, against the frames drawn in an
// offscreen context: every shape node's world transform (seen through the
// file's own camera) is the model-view matrix the draw recorder saw, every node
// is translation x rotation x scale, sheared frames are split exactly, meshes,
// materials, textures, lights and camera are the scene's, and an animated file
// gives each frame's transforms at its key time.
#include "draw/draw_settings.h"
#include "image/png_encoder.h"
#include "lamp/lamp_pose.h"
#include "lamp/room.h"
#include "lamp/textures.h"
#include "render/cli/output_names.h"
#include "render/cli/render_options.h"
#include "render/gl/frame_capture.h"
#include "render/gl/frame_renderer.h"
#include "render/gl/offscreen_context.h"
#include "render/run/outputs/make_outputs.h"
#include "support/draw_recorder.h"
#include "support/offscreen_scene_test.h"
#include "support/scene_setup.h"
#include "support/test_files.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// A frame's capture handed to an output, as the frame loop hands it.
bool addFrame(Output& output, int frame, const SceneCapture& capture, std::string& error) {
    FrameForOutput forOutput;
    forOutput.frame = frame;
    forOutput.capture = &capture;
    return output.write(forOutput, error) && output.commitFrame(error);
}

constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr int kRoomQuads = 4;  // the floor and walls come first, ahead of the primitives

// Matrices are column by column, as OpenGL keeps them: element 4 * c + r is row r of column c, and
// the translation is in elements 12 to 14.
Matrix identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

// The product a x b, which applies b to a point first and a after it. Callers put the outer
// transform, a parent or the view, on the left.
Matrix multiply(const Matrix& a, const Matrix& b) { return multiplyMatrices(a.data(), b.data()); }

// The inverse of a rigid matrix: R^T and -R^T t.
Matrix invertRigid(const Matrix& m) {
    Matrix inverse = identity();
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            inverse[4 * c + r] = m[4 * r + c];
        // Row r of the transpose is column r of m, hence the dot product of that column with the
        // translation. Without rotation, a translation of (0, 2, 25) becomes (0, -2, -25). A
        // scaled or sheared matrix would come out wrong, so this is used for the camera's matrix
        // only.
        inverse[12 + r] = -(m[4 * r] * m[12] + m[4 * r + 1] * m[13] + m[4 * r + 2] * m[14]);
    }
    return inverse;
}

// A node's translation, rotation quaternion (x, y, z, w) and scale. The defaults are the ones glTF
// gives a property that a node leaves out, so an untouched Trs is the identity.
struct Trs {
    double t[3] = {0, 0, 0}, q[4] = {0, 0, 0, 1}, s[3] = {1, 1, 1};
};

// Builds translation x rotation x scale, the order glTF prescribes for a node. The quaternion must
// have unit length. For a quarter turn about y, q is (0, 0.7071, 0, 0.7071), r[0][2] is 1 and
// r[2][0] is -1, so z turns to x and x to -z.
Matrix matrixOf(const Trs& n) {
    const double x = n.q[0], y = n.q[1], z = n.q[2], w = n.q[3];
    const double r[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
                            {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
                            {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}};
    Matrix m = identity();
    // Scaling whole columns makes the scale act before the rotation, along the node's own axes.
    // Scaling rows instead would stretch the turned shape along its parent's axes.
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
            m[4 * c + row] = r[row][c] * n.s[c];
    for (int k = 0; k < 3; ++k)
        m[12 + k] = n.t[k];
    return m;
}

// A float accessor's values, tightly packed.
std::vector<float> floatsOf(const tinygltf::Model& model, int index) {
    // Follows the file's indirection from accessor to buffer view to buffer. One copy is enough
    // only because the elements are floats lying end to end; a view with a stride between elements
    // would need a step for each.
    const tinygltf::Accessor& accessor = model.accessors.at(size_t(index));
    const tinygltf::BufferView& view = model.bufferViews.at(size_t(accessor.bufferView));
    // 1 for key times, 3 for positions, translations and scales, 4 for rotations: 60 rotation keys
    // give 240 floats.
    const int components = tinygltf::GetNumComponentsInType(uint32_t(accessor.type));
    std::vector<float> values(accessor.count * size_t(components));
    std::memcpy(values.data(),
                model.buffers.at(size_t(view.buffer)).data.data() + view.byteOffset +
                    accessor.byteOffset,
                values.size() * sizeof(float));
    return values;
}

// A loaded file with its node tree turned round: glTF lists only children, while worldOf has to
// climb from a node to its ancestors.
struct ReadFile {
    tinygltf::Model model;
    std::vector<int> parent;  // of every node, -1 for a top node
};

// A warning from the loader fails the test as much as an error does. The checks do not stop the
// function, which has a value to return, so after a failed load the caller goes on with whatever
// was read.
ReadFile load(const std::string& path) {
    ReadFile file;
    tinygltf::TinyGLTF loader;
    std::string error, warning;
    EXPECT_TRUE(loader.LoadBinaryFromFile(&file.model, &error, &warning, path)) << error;
    EXPECT_EQ(warning, "");
    // Nodes that no other node lists as a child keep -1, which ends the climb in worldOf.
    file.parent.assign(file.model.nodes.size(), -1);
    for (size_t i = 0; i < file.model.nodes.size(); ++i)
        for (int child : file.model.nodes[i].children)
            file.parent.at(size_t(child)) = int(i);
    return file;
}

// Each node's own transform at time seconds: its animation's key there, else its own.
std::vector<Trs> nodeTransforms(const tinygltf::Model& model, double seconds) {
    // Starts from the transforms stored in the nodes and then lets the animations overwrite single
    // properties, so a property without a channel keeps its static value.
    std::vector<Trs> nodes(model.nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        const tinygltf::Node& node = model.nodes[i];
        EXPECT_TRUE(node.matrix.empty()) << node.name;  // TRS only
        // tinygltf leaves the vector empty when the file omits the property; the loop then does
        // nothing and the default in Trs stands.
        for (size_t k = 0; k < node.translation.size(); ++k)
            nodes[i].t[k] = node.translation[k];
        for (size_t k = 0; k < node.rotation.size(); ++k)
            nodes[i].q[k] = node.rotation[k];
        for (size_t k = 0; k < node.scale.size(); ++k)
            nodes[i].s[k] = node.scale[k];
    }
    for (const tinygltf::Animation& animation : model.animations)
        for (const tinygltf::AnimationChannel& channel : animation.channels) {
            const tinygltf::AnimationSampler& sampler =
                animation.samplers.at(size_t(channel.sampler));
            const std::vector<float> times = floatsOf(model, sampler.input);
            const std::vector<float> values = floatsOf(model, sampler.output);
            // The number of keys stands for "not found", since valid keys end one below it.
            size_t key = times.size();
            // Key times are stored as floats and asked for as doubles, so they are matched within
            // 1e-6. Rounding near 1.6 s is below 1e-7, and neighbouring frames are 0.025 s apart,
            // so a match is never ambiguous.
            for (size_t k = 0; k < times.size(); ++k)
                if (std::fabs(times[k] - seconds) < 1e-6)
                    key = k;
            if (key == times.size())
                continue;  // no key at that time: the test asks only at key times
            Trs& node = nodes.at(size_t(channel.target_node));
            // A path that is neither translation nor rotation is taken to be scale; these are the
            // three properties a Trs can hold.
            double* target = channel.target_path == "translation" ? node.t
                             : channel.target_path == "rotation"  ? node.q
                                                                  : node.s;
            // Values lie key after key, one group for each: key 2 of a rotation starts at float 8,
            // key 2 of a translation at float 6.
            const size_t width = channel.target_path == "rotation" ? 4 : 3;
            for (size_t k = 0; k < width; ++k)
                target[k] = values.at(key * width + k);
        }
    return nodes;
}

// Climbs from the node to its top node, multiplying each ancestor's matrix in on the left. For a
// split lamp shape this gives lamp x parent x child.
Matrix worldOf(const ReadFile& file, const std::vector<Trs>& nodes, int index) {
    Matrix world = matrixOf(nodes.at(size_t(index)));
    for (int up = file.parent.at(size_t(index)); up >= 0; up = file.parent.at(size_t(up)))
        world = multiply(matrixOf(nodes.at(size_t(up))), world);
    return world;
}

// Nodes holding meshes, in the order the file lists them (the drawing order).
std::vector<int> meshNodes(const tinygltf::Model& model) {
    // The order matters: the callers pair these nodes by position with the recorded or captured
    // shapes.
    std::vector<int> found;
    for (size_t i = 0; i < model.nodes.size(); ++i)
        if (model.nodes[i].mesh >= 0)
            found.push_back(int(i));
    return found;
}

// The index of the first node with this name, or -1. Callers that use the result as an index
// without a check need a file known to hold the node.
int nodeNamed(const tinygltf::Model& model, const std::string& name) {
    for (size_t i = 0; i < model.nodes.size(); ++i)
        if (model.nodes[i].name == name)
            return int(i);
    return -1;
}

// Every shape node's world matrix, viewed through the file's camera, against the
// model-view matrices the frame drew its primitives with.
void expectShapesAsDrawn(const ReadFile& file, double seconds, const DrawRecord& drawn) {
    const std::vector<Trs> nodes = nodeTransforms(file.model, seconds);
    const int camera = nodeNamed(file.model, "camera");
    ASSERT_GE(camera, 0);
    // A glTF camera looks along its node's -z with y up, as OpenGL's eye does, so the inverse of
    // the node's world matrix is the view matrix with no further turn.
    const Matrix view = invertRigid(worldOf(file, nodes, camera));
    const std::vector<int> shapes = meshNodes(file.model);
    // The file holds the room's quads as meshes too, but the recorder's list has only the
    // primitives. A wrong count stops here, before the loop could pair shapes with the wrong
    // nodes.
    ASSERT_EQ(shapes.size(), drawn.shapes.size() + kRoomQuads);
    for (size_t i = 0; i < drawn.shapes.size(); ++i) {
        // Skips the room: recorded shape 0 belongs to mesh node 4 in drawing order.
        const int node = shapes[i + kRoomQuads];
        SCOPED_TRACE("shape " + std::to_string(i) + ", " + file.model.nodes[size_t(node)].name);
        const Matrix viewed = multiply(view, worldOf(file, nodes, node));
        for (int k = 0; k < 16; ++k)
            ASSERT_NEAR(viewed[k], drawn.shapes[i].modelView[k], 5e-5) << "element " << k;
    }
}

// One pose to write and what its file must show. The controls are changes to the start-up values,
// so an empty map is the start-up pose. Other tests pick cases by index and expect numbers that
// follow from them, such as the glow colours of the second, so a change here reaches further than
// one test.
struct Case {
    const char* name;
    std::map<int, double> controls;
    RenderQuality quality;
    int splitShapes;  // lamp shapes whose frames are sheared
};

// Height 1 draws rigid frames; a tall or short lamp tipped by the pose is sheared
// everywhere but in the base, which stands below the rocking.
const Case kCases[] = {
    {"start-up pose", {}, RenderQuality::Medium, 0},
    {"tall, rocked, turned, glowing in colour",
     {{Height, 1.6}, {Reel, -30}, {Lean, 20}, {BaseRotation, 40}, {ElbowPitch, 100},
      {LightRed, 2}, {LightGreen, 0.5}, {LightBlue, 0}},
     RenderQuality::High, 29},
    {"short and flipping", {{Height, 0.6}, {Animation, 40}, {XPosition, -3}}, RenderQuality::Poor,
     29},
};

class GltfTest : public OffscreenSceneTest<kWidth, kHeight> {
protected:

    void SetUp() override {
        DrawSettings::instance().setDrawMode(DrawMode::Normal);
        clock = LampAnimationState();
    }

    static LampControlValues controlsOf(const Case& c) { return controlsWith(c.controls); }

    // A viewpoint off the axes, so that a swapped or mirrored axis in the file shows up as a
    // difference. SpotLightAndCameraFollowEveryFrame starts its own sweep from this azimuth.
    static OrbitCamera camera() {
        OrbitCamera camera;
        camera.azimuth = 2.5f;
        camera.elevation = 0.6f;
        camera.dolly = -25;
        camera.lookAt[1] = 2;
        // The fields are set directly, so the camera is marked as changed by hand.
        camera.dirty = true;
        return camera;
    }

    // Options for a single pose: sequence is left at its default, so the file is a static one.
    static RenderOptions optionsFor(const std::string& path) {
        RenderOptions options;
        options.outputs[OutputFormat::Gltf] = path;
        options.width = kWidth;
        options.height = kHeight;
        return options;
    }

    // The run's one output, its glTF file.
    static std::unique_ptr<Output> gltfOutput(const RenderOptions& options) {
        std::vector<std::unique_ptr<Output>> outputs = makeOutputs(options);
        return std::move(outputs.front());
    }

    // Frames first..last of a run of frameCount, written to path.
    static RenderOptions sequenceFor(const std::string& path, int frameCount, int first, int last) {
        // The last frame is included, and frameCount is the length of the whole run, not of the
        // part written: 65 frames with the range 5 to 64 write 60.
        RenderOptions options = optionsFor(path);
        options.sequence = true;
        options.frameCount = frameCount;
        options.firstFrame = first;
        options.lastFrame = last;
        return options;
    }

    // The cases within one test write the same pose.glb over and over, so a file must be loaded
    // before the next case runs.
    TempDir dir;
};

TEST_F(GltfTest, ShapeNodesAreTheDrawnModelMatricesAndTrsOnly) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        DrawSettings::instance().setQuality(c.quality);
        const LampControlValues controls = controlsOf(c);
        FrameRenderer renderer(camera(), kWidth, kHeight);
        renderer.draw(controls, advanceClock(controls));
        SceneCapture capture;
        const DrawRecord drawn =
            record([&] { capture = captureFrame(renderer, controls, stepFromClock(controls)); });

        const std::string path = dir.path("pose.glb");
        const RenderOptions options = optionsFor(path);
        const std::unique_ptr<Output> output = gltfOutput(options);
        std::string error;
        ASSERT_TRUE(addFrame(*output, kSettledFrame, capture, error)) << error;
        ASSERT_TRUE(output->finish(error)) << error;
        const ReadFile file = load(path);
        EXPECT_TRUE(file.model.animations.empty());
        expectShapesAsDrawn(file, 0, drawn);

        // Split shapes: a parent and its one child, the child holding the mesh.
        int split = 0;
        for (int node : meshNodes(file.model)) {
            const int up = file.parent[size_t(node)];
            const std::string& name = file.model.nodes[size_t(node)].name;
            if (name.size() > 6 && name.compare(name.size() - 6, 6, " shape") == 0) {
                ++split;
                EXPECT_EQ(file.model.nodes[size_t(up)].children.size(), 1u);
                EXPECT_TRUE(file.model.nodes[size_t(node)].translation.empty());
            } else {
                const std::string& group = file.model.nodes[size_t(up)].name;
                EXPECT_TRUE(group == "room" || group == "lamp") << name;
            }
        }
        EXPECT_EQ(split, c.splitShapes);
    }
}

TEST_F(GltfTest, MeshesMaterialsTexturesLightsAndCamera) {
    const Case& c = kCases[1];
    DrawSettings::instance().setQuality(c.quality);
    const LampControlValues controls = controlsOf(c);
    FrameRenderer renderer(camera(), kWidth, kHeight);
    const SceneCapture capture = captureFrame(renderer, controls, advanceClock(controls));
    const std::string path = dir.path("pose.glb");
    const std::unique_ptr<Output> output = gltfOutput(optionsFor(path));
    std::string error;
    ASSERT_TRUE(addFrame(*output, 0, capture, error)) << error;
    const ReadFile file = load(path);
    const tinygltf::Model& model = file.model;

    // The shapes in drawing order, each textured as it is drawn.
    const std::vector<int> shapes = meshNodes(model);
    ASSERT_EQ(shapes.size(), capture.shapes.size());
    for (size_t i = 0; i < shapes.size(); ++i) {
        const CapturedShape& shape = capture.shapes[i];
        SCOPED_TRACE(shape.part);
        const tinygltf::Mesh& mesh = model.meshes.at(size_t(model.nodes[size_t(shapes[i])].mesh));
        ASSERT_EQ(mesh.primitives.size(), 1u);
        const tinygltf::Primitive& primitive = mesh.primitives[0];
        const tinygltf::Material& material = model.materials.at(size_t(primitive.material));
        EXPECT_TRUE(material.doubleSided);
        const bool texCoords = shape.kind == CapturedKind::Sphere ||
                               shape.kind == CapturedKind::Cylinder ||
                               shape.kind == CapturedKind::Quad;
        const bool textured = texCoords && shape.texture >= 0;
        EXPECT_EQ(material.pbrMetallicRoughness.baseColorTexture.index >= 0, textured);
        EXPECT_EQ(primitive.attributes.count("TEXCOORD_0"), textured ? 1u : 0u);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(material.pbrMetallicRoughness.baseColorFactor[size_t(k)],
                        shape.material.diffuse[k], 1e-7);
        // The glow: (2, 0.5, 0) is (1, 0.25, 0) at strength 2.
        const bool glowing = shape.part == "socket" || shape.part == "bulb";
        const std::vector<double> glow =
            glowing ? std::vector<double>{1, 0.25, 0} : std::vector<double>{0, 0, 0};
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(material.emissiveFactor[size_t(k)], glow[size_t(k)], 1e-7);
        EXPECT_EQ(material.extensions.count("KHR_materials_emissive_strength"), glowing ? 1u : 0u);
        if (glowing) {
            EXPECT_EQ(material.extensions.at("KHR_materials_emissive_strength")
                          .Get("emissiveStrength")
                          .GetNumberAsDouble(),
                      2);
        }
        // A box's mesh is the box from the origin to its size.
        if (shape.kind == CapturedKind::Box) {
            const tinygltf::Accessor& positions =
                model.accessors.at(size_t(primitive.attributes.at("POSITION")));
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(positions.minValues[size_t(k)], 0);
                EXPECT_FLOAT_EQ(float(positions.maxValues[size_t(k)]), float(shape.args[k]));
            }
        }
    }

    // The textures as uploaded, stored upright: the image's top row is the upload's last.
    ASSERT_EQ(model.images.size(), size_t(TextureCount));
    for (const tinygltf::Image& image : model.images) {
        SCOPED_TRACE(image.name);
        const TextureSlot* slot = nullptr;
        for (int id = 0; id < TextureCount; ++id)
            if (image.name + ".bmp" == textureSlot(TextureId(id)).fileName)
                slot = &textureSlot(TextureId(id));
        ASSERT_NE(slot, nullptr);
        ASSERT_EQ(image.width, slot->uploadSide);
        ASSERT_EQ(image.height, slot->uploadSide);
        ASSERT_EQ(image.component, 4);  // tinygltf decodes to RGBA
        const int side = slot->uploadSide;
        for (int row = 0; row < side; row += 37)
            for (int column = 0; column < side; column += 41)
                for (int ch = 0; ch < 3; ++ch)
                    ASSERT_EQ(image.image[size_t(((side - 1 - row) * side + column) * 4 + ch)],
                              slot->pixels[size_t((row * side + column) * 3 + ch)]);
    }

    // The camera as the view sees it.
    ASSERT_EQ(model.cameras.size(), 1u);
    const tinygltf::PerspectiveCamera& lens = model.cameras[0].perspective;
    EXPECT_DOUBLE_EQ(lens.yfov, M_PI / 6);
    EXPECT_DOUBLE_EQ(lens.aspectRatio, double(kWidth) / kHeight);
    EXPECT_EQ(lens.znear, 1);
    EXPECT_EQ(lens.zfar, 100);

    // Two directional lights shining from their fixed directions, the spot light
    // at the captured place along the captured direction, colours above 1 as intensity.
    ASSERT_EQ(model.lights.size(), 3u);
    const std::vector<Trs> nodes = nodeTransforms(model, 0);
    for (size_t i = 0; i < 3; ++i) {
        const tinygltf::Light& light = model.lights[i];
        const CapturedLight& captured = capture.lights[i];
        const int node = nodeNamed(model, light.name);
        ASSERT_GE(node, 0);
        EXPECT_EQ(model.nodes[size_t(node)]
                      .extensions.at("KHR_lights_punctual")
                      .Get("light")
                      .GetNumberAsInt(),
                  int(i));
        const Matrix world = worldOf(file, nodes, node);
        const double shines[3] = {-world[8], -world[9], -world[10]};  // along -z
        if (i < 2) {
            EXPECT_EQ(light.type, "directional");
            const double size = std::sqrt(captured.position[0] * captured.position[0] +
                                          captured.position[1] * captured.position[1] +
                                          captured.position[2] * captured.position[2]);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(shines[k], -captured.position[k] / size, 1e-9);
            EXPECT_EQ(light.intensity, 1);
        } else {
            EXPECT_EQ(light.type, "spot");
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(world[12 + k], captured.position[k], 1e-9);
                EXPECT_NEAR(shines[k], captured.direction[k], 1e-9);
            }
            EXPECT_DOUBLE_EQ(light.spot.outerConeAngle, 42 * M_PI / 180);
            // It fades with the square of the distance: at the rug, where the
            // shade's axis meets it, as bright as the view's light (2).
            const double reach = roomReach(captured.position, captured.direction);
            const double size = std::sqrt(captured.direction[0] * captured.direction[0] +
                                          captured.direction[1] * captured.direction[1] +
                                          captured.direction[2] * captured.direction[2]);
            EXPECT_NEAR(captured.position[1] + reach * captured.direction[1] / size, -0.89, 1e-9);
            EXPECT_DOUBLE_EQ(light.intensity / (reach * reach), 2);
            EXPECT_NEAR(light.color[1], 0.25, 1e-9);
            EXPECT_EQ(light.color[2], 0);
        }
    }
}

// An action played over frames 5 to 64: at each frame's key time the file's
// nodes are that frame's draw, and the file is not much more than one pose.
TEST_F(GltfTest, AnimatedFileHoldsEveryFrameAtItsTime) {
    DrawSettings::instance().setQuality(RenderQuality::Low);
    LampControlValues controls = controlsOf(kCases[0]);
    controls[Height] = 1.3;  // sheared, so split nodes animate too
    controls[Mood] = 1;
    controls[Action] = 3;
    FrameRenderer renderer(camera(), kWidth, kHeight);

    const RenderOptions options = sequenceFor(dir.path("action.glb"), 65, 5, 64);
    const std::unique_ptr<Output> output = gltfOutput(options);
    std::vector<DrawRecord> drawn;
    std::string error;
    for (int frame = options.firstFrame; frame <= options.lastFrame; ++frame) {
        controls[Animation] = frame % 30;  // the Animation slider moves too
        SceneCapture capture;
        drawn.push_back(
            record([&] { capture = captureFrame(renderer, controls, advanceClock(controls)); }));
        ASSERT_TRUE(addFrame(*output, frame, capture, error)) << error;
        if (frame == options.firstFrame) {
            const std::unique_ptr<Output> pose =
                gltfOutput(optionsFor(dir.path("pose.glb")));
            ASSERT_TRUE(addFrame(*pose, frame, capture, error)) << error;
        }
    }
    ASSERT_TRUE(output->finish(error)) << error;

    const ReadFile file = load(outputPath(options, OutputFormat::Gltf));
    ASSERT_EQ(file.model.animations.size(), 1u);
    for (int frame : {5, 6, 30, 47, 64}) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        expectShapesAsDrawn(file, frame / 40.0, drawn[size_t(frame - options.firstFrame)]);
    }
    const std::vector<float> times =
        floatsOf(file.model, file.model.animations[0].samplers.at(0).input);
    ASSERT_EQ(times.size(), 60u);
    EXPECT_FLOAT_EQ(times.front(), 5 / 40.0f);
    EXPECT_FLOAT_EQ(times.back(), 64 / 40.0f);

    const Bytes pose = readBytes(dir.path("pose.glb"));
    const Bytes animation = readBytes(outputPath(options, OutputFormat::Gltf));
    EXPECT_LE(animation.size(), 2 * pose.size());
}

// The lamp turning and bending while the camera goes round: at every frame's key
// time the spot light's node is where that frame's draw put the light, shining
// along its direction, and the camera's node is that frame's viewpoint.
TEST_F(GltfTest, SpotLightAndCameraFollowEveryFrame) {
    DrawSettings::instance().setQuality(RenderQuality::Low);
    LampControlValues controls = controlsOf(kCases[0]);
    FrameRenderer renderer(camera(), kWidth, kHeight);
    const RenderOptions options = sequenceFor(dir.path("turning.glb"), 14, 2, 13);
    const std::unique_ptr<Output> output = gltfOutput(options);
    std::vector<SceneCapture> captures;
    std::string error;
    for (int frame = options.firstFrame; frame <= options.lastFrame; ++frame) {
        const double along = double(frame) / (options.frameCount - 1);
        controls[BaseRotation] = 90 * along;
        controls[ElbowPitch] = 30 + 60 * along;
        OrbitCamera frameCamera = camera();
        frameCamera.azimuth = float(2.5 + 1.5 * along);
        renderer.setCamera(frameCamera);
        captures.push_back(captureFrame(renderer, controls, advanceClock(controls)));
        ASSERT_TRUE(addFrame(*output, frame, captures.back(), error)) << error;
    }
    ASSERT_TRUE(output->finish(error)) << error;

    const ReadFile file = load(outputPath(options, OutputFormat::Gltf));
    const int spot = nodeNamed(file.model, "spot light");
    const int camera = nodeNamed(file.model, "camera");
    ASSERT_GE(spot, 0);
    ASSERT_GE(camera, 0);
    for (size_t k = 0; k < captures.size(); ++k) {
        const int frame = options.firstFrame + int(k);
        SCOPED_TRACE("frame " + std::to_string(frame));
        const std::vector<Trs> nodes = nodeTransforms(file.model, frame / 40.0);
        const CapturedLight& light = captures[k].lights.at(2);
        const Matrix lightWorld = worldOf(file, nodes, spot);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(lightWorld[12 + i], light.position[i], 1e-5) << "position " << i;
            EXPECT_NEAR(-lightWorld[8 + i], light.direction[i], 1e-5) << "direction " << i;
        }
        const Matrix view = invertRigid(worldOf(file, nodes, camera));
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(view[size_t(i)], captures[k].camera.viewFromWorld[i], 1e-5)
                << "element " << i;
    }
    // The frames differ: a light or camera kept from the frame before would fail above.
    EXPECT_GT(std::fabs(captures[1].lights[2].position[0] - captures[0].lights[2].position[0]) +
                  std::fabs(captures[1].lights[2].position[2] - captures[0].lights[2].position[2]),
              1e-2);
    EXPECT_GT(std::fabs(captures[1].camera.viewFromWorld[0] - captures[0].camera.viewFromWorld[0]),
              1e-2);
}

// The triangle indices of a mesh primitive, whatever their stored width.
std::vector<uint32_t> indicesOf(const tinygltf::Model& model, int index) {
    // Triangles can share vertices through these indices. Two widths are handled, 16 bits and, for
    // any other type, 32 bits; both are expected to lie end to end.
    const tinygltf::Accessor& accessor = model.accessors.at(size_t(index));
    const tinygltf::BufferView& view = model.bufferViews.at(size_t(accessor.bufferView));
    const unsigned char* data =
        model.buffers.at(size_t(view.buffer)).data.data() + view.byteOffset + accessor.byteOffset;
    std::vector<uint32_t> indices(accessor.count);
    for (size_t i = 0; i < accessor.count; ++i) {
        // The values are copied byte by byte into a variable of the right width, so the data need
        // not be aligned for it.
        if (accessor.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) {
            uint16_t value;
            std::memcpy(&value, data + 2 * i, 2);
            indices[i] = value;
        } else {
            std::memcpy(&indices[i], data + 4 * i, 4);
        }
    }
    return indices;
}

// Reads the depth buffer of the current context, so it has to be called before anything else is
// drawn. Where nothing was drawn the depth is 1, the far end of the range.
std::vector<float> depthPixels() {
    std::vector<float> depth(size_t(kWidth) * kHeight);
    glReadPixels(0, 0, kWidth, kHeight, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    return depth;
}

// The file's meshes drawn through OpenGL with its own camera and node transforms.
void drawFileDepth(const ReadFile& file) {
    // Takes the camera, the transforms and the vertices from the file alone. The viewport and the
    // depth test are not set here, so it has to run after a frame has been drawn in the same
    // context.
    const tinygltf::Model& model = file.model;
    const std::vector<Trs> nodes = nodeTransforms(model, 0);
    const Matrix view = invertRigid(worldOf(file, nodes, nodeNamed(model, "camera")));
    const tinygltf::PerspectiveCamera& lens = model.cameras.at(0).perspective;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Only depths are compared, so lighting and textures are switched off; neither moves a
    // surface.
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // gluPerspective wants degrees, and the file's angle is in radians: pi / 6 becomes 30.
    gluPerspective(lens.yfov * 180 / M_PI, lens.aspectRatio, lens.znear, lens.zfar);
    glMatrixMode(GL_MODELVIEW);
    for (int node : meshNodes(model)) {
        const Matrix modelView = multiply(view, worldOf(file, nodes, node));
        // Replaces the matrix completely for each node, so nothing builds up from one shape to the
        // next.
        glLoadMatrixd(modelView.data());
        const tinygltf::Primitive& primitive =
            model.meshes.at(size_t(model.nodes[size_t(node)].mesh)).primitives.at(0);
        const std::vector<float> positions = floatsOf(model, primitive.attributes.at("POSITION"));
        glBegin(GL_TRIANGLES);
        // Three floats make a vertex, so index 7 reads from float 21. The checked access throws on
        // an index beyond the mesh instead of drawing stray memory.
        for (uint32_t index : indicesOf(model, primitive.indices))
            glVertex3fv(&positions.at(3 * size_t(index)));
        glEnd();
    }
    glEnable(GL_LIGHTING);
}

// The file's meshes, drawn back through OpenGL with the file's camera, cover
// the frame's pixels at the frame's depths.
TEST_F(GltfTest, MeshesDrawnBackGiveTheFramesDepths) {
    for (const Case& c : {kCases[0], kCases[1]}) {
        SCOPED_TRACE(c.name);
        DrawSettings::instance().setQuality(c.quality);
        const LampControlValues controls = controlsOf(c);
        FrameRenderer renderer(camera(), kWidth, kHeight);
        const SceneCapture capture = captureFrame(renderer, controls, stepFromClock(controls));
        const std::vector<float> frame = depthPixels();
        const std::string path = dir.path("pose.glb");
        const std::unique_ptr<Output> output = gltfOutput(optionsFor(path));
        std::string error;
        ASSERT_TRUE(addFrame(*output, 0, capture, error)) << error;
        drawFileDepth(load(path));
        const std::vector<float> drawnBack = depthPixels();
        size_t covered = 0, different = 0;
        for (size_t i = 0; i < frame.size(); ++i) {
            covered += frame[i] < 1;
            different += std::fabs(frame[i] - drawnBack[i]) > 1e-5;
        }
        EXPECT_GT(covered, frame.size() / 2);
        EXPECT_LE(different, frame.size() / 1000) << different << " of " << frame.size();
    }
}

// Numbered names give one static file per frame; a failed save leaves nothing behind.
TEST_F(GltfTest, NumberedFramesAndAFolderThatIsMissing) {
    const LampControlValues controls = controlsOf(kCases[0]);
    FrameRenderer renderer(camera(), kWidth, kHeight);
    const std::unique_ptr<Output> output =
        gltfOutput(sequenceFor(dir.path("frame-##.glb"), 3, 0, 2));
    std::string error;
    for (int frame = 0; frame < 3; ++frame)
        ASSERT_TRUE(addFrame(*output, frame, captureFrame(renderer, controls, advanceClock(controls)),
                             error))
            << error;
    ASSERT_TRUE(output->finish(error));
    EXPECT_EQ(dir.names(), (std::set<std::string>{"frame-00.glb", "frame-01.glb", "frame-02.glb"}));
    EXPECT_TRUE(load(dir.path("frame-01.glb")).model.animations.empty());

    const std::unique_ptr<Output> lost =
        gltfOutput(optionsFor(dir.path("no such folder/pose.glb")));
    EXPECT_FALSE(addFrame(*lost, 0, captureFrame(renderer, controls, stepFromClock(controls)), error));
    EXPECT_NE(error.find("no such folder/pose.glb"), std::string::npos) << error;
    EXPECT_EQ(dir.names().size(), 3u);
}

} // namespace
