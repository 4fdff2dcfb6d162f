// The glTF scene of hand-made captures, read back with tinygltf: colours out of
// 0..1 in lights and glow, frames that draw other shapes, and channels only for
// what changes. Pure, no display.
#include "render/gltf_scene.h"

#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <cmath>
#include <functional>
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
    std::copy(m, m + 16, shape.worldFromShape);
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

bool build(std::vector<SceneCapture> frames, tinygltf::Model& model, std::string* error,
           std::function<double(const double*, const double*)> spotReach = {}) {
    GltfSceneInput input;
    input.frames = std::move(frames);
    input.spotReach = std::move(spotReach);
    input.firstFrame = 3;
    std::vector<unsigned char> glb;
    if (!buildGlb(input, glb, error))
        return false;
    tinygltf::TinyGLTF loader;
    std::string warning;
    return loader.LoadBinaryFromMemory(&model, error, &warning, glb.data(),
                                       static_cast<unsigned int>(glb.size()));
}

TEST(GltfScene, ColoursOutsideTheUnitRange) {
    tinygltf::Model model;
    std::string error;
    ASSERT_TRUE(build({frame(0)}, model, &error)) << error;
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
        ASSERT_TRUE(build(frames, model, &error, reach)) << error;
        ASSERT_EQ(model.lights.size(), 1u);
        EXPECT_DOUBLE_EQ(model.lights[0].intensity, r.intensity);
        EXPECT_EQ(model.lights[0].color, (std::vector<double>{0, 1, 0.5 / 3}));
        EXPECT_EQ(asked, (std::vector<double>{0, 4, 0, 0, -1, 0}));
    }
}

TEST(GltfScene, AnimatesOnlyWhatChanges) {
    tinygltf::Model model;
    std::string error;
    ASSERT_TRUE(build({frame(0), frame(2), frame(5)}, model, &error)) << error;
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

TEST(GltfScene, FramesOfOtherShapesAreRefused) {
    SceneCapture other = frame(0);
    other.shapes[0].args[2] = 2;
    tinygltf::Model model;
    std::string error;
    EXPECT_FALSE(build({frame(0), frame(1), other}, model, &error));
    EXPECT_NE(error.find("frame 5 draws other shapes than frame 3"), std::string::npos) << error;
    EXPECT_NE(error.find("put # in the --gltf name"), std::string::npos) << error;
    EXPECT_FALSE(build({}, model, &error));
}

} // namespace
