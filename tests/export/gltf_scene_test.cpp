// The glTF scene of hand-made captures, read back with tinygltf: colours out of
// 0..1 in lights and glow, frames that draw other shapes, and channels only for
// what changes. Pure, no display.
#include "export/gltf/glb_writer.h"
#include "export/gltf/gltf_scene.h"
#include "export/gltf/node_transform.h"

#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

CapturedShape box(double x) {
    CapturedShape shape;
    shape.kind = CapturedKind::Box;
    shape.args[0] = shape.args[1] = shape.args[2] = 1;
    shape.argCount = 3;
    shape.group = "lamp";
    shape.part = "bar";
    const double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 0, 0, 1};
    std::copy(m, m + 16, shape.worldFromShape.data());
    shape.material.diffuse[0] = 1.5f;  // above 1: the base colour stops at 1
    shape.material.emission[0] = -1;   // below 0: none
    shape.material.emission[1] = 0.5f;
    return shape;
}

SceneCapture frame(double x) {
    SceneCapture capture;
    capture.shapes.push_back(box(x));
    CapturedLight spot;
    spot.kind = CapturedLightKind::Spot;
    spot.position[3] = 1;
    spot.direction[1] = -1;
    spot.diffuse[0] = -2;
    spot.diffuse[1] = 3;
    spot.diffuse[2] = 0.5f;
    spot.cutoffDegrees = 42;
    capture.lights.push_back(spot);
    for (int i = 0; i < 16; i += 5)
        capture.camera.viewFromWorld[i] = 1;
    return capture;
}

bool build(std::vector<SceneCapture> frames, tinygltf::Model& model, std::string& error,
           std::function<double(const double*, const double*)> spotReach = {}) {
    GltfSceneInput input;
    for (const SceneCapture& capture : frames)
        EXPECT_TRUE(input.frames.add(capture, error)) << error;
    input.spotReach = std::move(spotReach);
    input.firstFrame = 3;
    tinygltf::Model built;
    std::ostringstream stream;
    if (!buildGltfModel(input, built, error) || !writeGlb(built, stream, error))
        return false;
    const std::string glb = stream.str();
    tinygltf::TinyGLTF loader;
    std::string warning;
    return loader.LoadBinaryFromMemory(&model, &error, &warning,
                                       reinterpret_cast<const unsigned char*>(glb.data()),
                                       static_cast<unsigned int>(glb.size()));
}

TEST(GltfScene, ColoursOutsideTheUnitRange) {
    tinygltf::Model model;
    std::string error;
    ASSERT_TRUE(build({frame(0)}, model, error)) << error;
    ASSERT_EQ(model.lights.size(), 1u);
    EXPECT_EQ(model.lights[0].color, (std::vector<double>{0, 1, 0.5 / 3}));
    EXPECT_EQ(model.lights[0].intensity, 3);
    ASSERT_EQ(model.materials.size(), 1u);
    const tinygltf::Material& material = model.materials[0];
    EXPECT_EQ(material.pbrMetallicRoughness.baseColorFactor, (std::vector<double>{1, 0, 0, 1}));
    EXPECT_EQ(material.emissiveFactor, (std::vector<double>{0, 0.5, 0}));
    EXPECT_TRUE(material.extensions.empty());
    EXPECT_TRUE(model.animations.empty());
}

// The spot light fades with the square of the distance in glTF: its intensity
// is the colour's scale (3) times the square of the first frame's reach; a
// reach that is no distance leaves the light as drawn.
TEST(GltfScene, SpotLightIntensityGrowsWithTheSquareOfItsReach) {
    struct Reach {
        double reach, intensity;
    };
    const Reach reaches[] = {{2, 12}, {0.5, 0.75}, {6, 108}, {0, 3}, {-4, 3}, {NAN, 3},
                             {INFINITY, 3}};
    std::vector<SceneCapture> frames = {frame(0), frame(2)};
    frames[0].lights[0].position[1] = 4;
    frames[1].lights[0].direction[0] = 1;  // later frames do not count
    for (const Reach& r : reaches) {
        SCOPED_TRACE(r.reach);
        std::vector<double> asked;
        const auto reach = [&](const double* position, const double* direction) {
            asked.insert(asked.end(), position, position + 3);
            asked.insert(asked.end(), direction, direction + 3);
            return r.reach;
        };
        tinygltf::Model model;
        std::string error;
        ASSERT_TRUE(build(frames, model, error, reach)) << error;
        ASSERT_EQ(model.lights.size(), 1u);
        EXPECT_DOUBLE_EQ(model.lights[0].intensity, r.intensity);
        EXPECT_EQ(model.lights[0].color, (std::vector<double>{0, 1, 0.5 / 3}));
        EXPECT_EQ(asked, (std::vector<double>{0, 4, 0, 0, -1, 0}));
    }
}

TEST(GltfScene, AnimatesOnlyWhatChanges) {
    tinygltf::Model model;
    std::string error;
    ASSERT_TRUE(build({frame(0), frame(2), frame(5)}, model, error)) << error;
    ASSERT_EQ(model.animations.size(), 1u);
    const tinygltf::Animation& animation = model.animations[0];
    ASSERT_EQ(animation.channels.size(), 1u);  // the bar's translation; nothing else moves
    EXPECT_EQ(animation.channels[0].target_path, "translation");
    EXPECT_EQ(model.nodes.at(size_t(animation.channels[0].target_node)).name, "bar");
    const tinygltf::Accessor& times =
        model.accessors.at(size_t(animation.samplers.at(0).input));
    EXPECT_EQ(times.count, 3u);
    EXPECT_FLOAT_EQ(float(times.minValues.at(0)), 3 / 40.0f);
    EXPECT_FLOAT_EQ(float(times.maxValues.at(0)), 5 / 40.0f);
}

// A float accessor's values.
std::vector<float> floatsOf(const tinygltf::Model& model, int index) {
    const tinygltf::Accessor& accessor = model.accessors.at(size_t(index));
    const tinygltf::BufferView& view = model.bufferViews.at(size_t(accessor.bufferView));
    std::vector<float> values(accessor.count *
                              size_t(tinygltf::GetNumComponentsInType(uint32_t(accessor.type))));
    std::memcpy(values.data(), model.buffers.at(0).data.data() + view.byteOffset,
                values.size() * sizeof(float));
    return values;
}

// The node's own transform at key k: its channels' keys there, else its own values.
NodeTrs nodeAtKey(const tinygltf::Model& model, int node, size_t k) {
    NodeTrs trs;
    const tinygltf::Node& own = model.nodes.at(size_t(node));
    std::copy(own.translation.begin(), own.translation.end(), trs.translation);
    std::copy(own.rotation.begin(), own.rotation.end(), trs.rotation);
    std::copy(own.scale.begin(), own.scale.end(), trs.scale);
    for (const tinygltf::Animation& animation : model.animations)
        for (const tinygltf::AnimationChannel& channel : animation.channels) {
            if (channel.target_node != node)
                continue;
            const std::vector<float> keys =
                floatsOf(model, animation.samplers.at(size_t(channel.sampler)).output);
            const bool rotation = channel.target_path == "rotation";
            double* target = rotation ? trs.rotation
                             : channel.target_path == "translation" ? trs.translation
                                                                   : trs.scale;
            const size_t width = rotation ? 4 : 3;
            for (size_t c = 0; c < width; ++c)
                target[c] = keys.at(k * width + c);
        }
    return trs;
}

int nodeNamed(const tinygltf::Model& model, const std::string& name) {
    for (size_t i = 0; i < model.nodes.size(); ++i)
        if (model.nodes[i].name == name)
            return int(i);
    return -1;
}

// The bar standing still, then moving; rigid, then sheared from a later frame
// on: every key is its own frame's, the still frames' keys included, and a bar
// sheared only later is a parent and child in every frame.
TEST(GltfScene, KeysOfEveryFrameWhateverFrameChangesFirst) {
    struct Case {
        const char* name;
        std::vector<double> x;      // the bar's place in each frame
        std::vector<bool> sheared;  // and whether its frame leans its y axis over x
    };
    const Case cases[] = {
        {"moves from the third frame", {0, 0, 2, 5}, {false, false, false, false}},
        {"sheared from the third frame", {0, 1, 1, 3}, {false, false, true, false}},
        {"sheared in the last frame only", {0, 1, 2, 3}, {false, false, false, true}},
        {"sheared from the first frame", {0, 1, 2, 3}, {true, false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SceneCapture> frames;
        for (size_t f = 0; f < c.x.size(); ++f) {
            frames.push_back(frame(c.x[f]));
            if (c.sheared[f])
                frames.back().shapes[0].worldFromShape[4] = 0.5;
        }
        tinygltf::Model model;
        std::string error;
        ASSERT_TRUE(build(frames, model, error)) << error;
        const int bar = nodeNamed(model, "bar");
        const int barShape = nodeNamed(model, "bar shape");
        ASSERT_GE(bar, 0);
        const bool split = std::find(c.sheared.begin(), c.sheared.end(), true) != c.sheared.end();
        EXPECT_EQ(barShape >= 0, split);
        for (size_t f = 0; f < frames.size(); ++f) {
            SCOPED_TRACE("frame " + std::to_string(f));
            Mat4d world = matrixOfTrs(nodeAtKey(model, bar, f));
            if (split)
                world = world * matrixOfTrs(nodeAtKey(model, barShape, f));
            for (int k = 0; k < 16; ++k)
                EXPECT_NEAR(world[k], frames[f].shapes[0].worldFromShape[k], 1e-6) << k;
        }
    }
}

// The .glb written around tinygltf's JSON is byte for byte tinygltf's own:
// buffers of lengths that need padding, no buffer data, and a buffer with a
// name, which the JSON gives otherwise.
TEST(GltfScene, GlbBytesAreTinygltfsOwn) {
    struct Case {
        const char* name;
        size_t extraBytes;  // appended to the scene's buffer
        std::string bufferName;
        bool emptyBuffer;
    };
    const Case cases[] = {
        {"the scene's buffer", 0, "", false},
        {"a buffer one byte longer", 1, "", false},
        {"a buffer three bytes longer", 3, "", false},
        {"no buffer data", 0, "", true},
        {"a named buffer", 2, "keys", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GltfSceneInput input;
        std::string error;
        for (double x : {0.0, 2.0, 5.0})
            ASSERT_TRUE(input.frames.add(frame(x), error)) << error;
        tinygltf::Model model;
        ASSERT_TRUE(buildGltfModel(input, model, error)) << error;
        std::vector<unsigned char>& data = model.buffers.at(0).data;
        data.insert(data.end(), c.extraBytes, 7);
        if (c.emptyBuffer)
            data.clear();
        model.buffers[0].name = c.bufferName;

        const size_t size = data.size();
        std::ostringstream expected, written;
        tinygltf::TinyGLTF writer;
        ASSERT_TRUE(writer.WriteGltfSceneToStream(&model, expected, false, true));
        ASSERT_TRUE(writeGlb(model, written, error)) << error;
        EXPECT_EQ(written.str().size(), expected.str().size());
        EXPECT_TRUE(written.str() == expected.str());
        EXPECT_EQ(model.buffers[0].data.size(), size);  // the data is back in the model
    }
}

TEST(GltfScene, FramesOfOtherShapesAreRefused) {
    SceneCapture other = frame(0);
    other.shapes[0].args[2] = 2;
    tinygltf::Model model;
    std::string error;
    EXPECT_FALSE(build({frame(0), frame(1), other}, model, error));
    EXPECT_NE(error.find("frame 5 draws other shapes than frame 3"), std::string::npos) << error;
    EXPECT_NE(error.find("put # in the --gltf name"), std::string::npos) << error;
    EXPECT_FALSE(build({}, model, error));
}

} // namespace
