// The lamp scene under a real X display: the lamp's transform hierarchy,
// materials and spot light, the textured room, and whole frames read back.
//
// What the scene draws is recorded through support/draw_recorder.h.
#include "controls/control_table.h"
#include "app/modeler_application.h"
#include "app/modeler_windows.h"
#include "common/vector_math.h"
#include "draw/draw_settings.h"
#include "image/bmp.h"
#include "lamp/lamp_geometry.h"
#include "app/lamp_view.h"
#include "lamp/room.h"
#include "lamp/textures.h"
#include "support/draw_recorder.h"
#include "support/gl_window.h"
#include "support/test_files.h"

#include <FL/Fl_Window.H>
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// ---- Small geometry helpers ----

using Vec3 = Vec3T<double>;

Vec3 transformPoint(const Matrix& m, Vec3 p) {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
            m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

Vec3 transformDirection(const Matrix& m, Vec3 d) {
    return {m[0] * d.x + m[4] * d.y + m[8] * d.z, m[1] * d.x + m[5] * d.y + m[9] * d.z,
            m[2] * d.x + m[6] * d.y + m[10] * d.z};
}

void expectNear(Vec3 actual, Vec3 expected, double tolerance = 1e-6) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// ---- Pixels ----

struct Pixel {
    int r, g, b;
};

// The channels a colour shows: bit 0 red, bit 1 green, bit 2 blue, each set when
// the channel reaches half the brightest one. Textures are solid colours modulated
// by a grey lit material, so a textured pixel keeps its texture's channels and
// an untextured one shows all three.
enum ChannelMask { Red = 1, Green = 2, Blue = 4, Grey = 7 };

int channels(Pixel p) {
    int brightest = std::max({p.r, p.g, p.b});
    if (brightest < 8)
        return 0;
    return (p.r * 2 >= brightest ? Red : 0) | (p.g * 2 >= brightest ? Green : 0) |
           (p.b * 2 >= brightest ? Blue : 0);
}

class Frame {
public:
    Frame(int width, int height)
        : width(width), height(height), rgba(static_cast<size_t>(width) * height * 4) {
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    }
    // x to the right, y upward from the bottom row, as OpenGL window coordinates.
    Pixel at(int x, int y) const {
        const unsigned char* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2]};
    }
    int differingPixels(const Frame& other) const {
        int count = 0;
        for (size_t i = 0; i < rgba.size(); i += 4)
            count += !std::equal(&rgba[i], &rgba[i + 3], &other.rgba[i]);
        return count;
    }
    int blackPixels() const {
        int count = 0;
        for (size_t i = 0; i < rgba.size(); i += 4)
            count += rgba[i] == 0 && rgba[i + 1] == 0 && rgba[i + 2] == 0;
        return count;
    }
    const int width, height;

private:
    std::vector<unsigned char> rgba;
};

// ---- The application, created once for the whole binary ----

// Solid colour texture files in a private folder: each texture shows its own
// channels on screen. The rug's file is 256 pixels, so it is uploaded at 256.
struct SolidTexture {
    const char* fileName;
    int32_t side;
    unsigned char rgb[3];
    int mask;
};

const SolidTexture kSolidTextures[TextureCount] = {
    {"wood.bmp", 256, {255, 0, 0}, Red},
    {"monster.bmp", 256, {0, 255, 0}, Green},
    {"old_man.bmp", 256, {0, 0, 255}, Blue},
    {"nemo.bmp", 512, {255, 255, 0}, Red | Green},
    {"front.bmp", 512, {0, 255, 255}, Green | Blue},
    {"steel.bmp", 512, {255, 0, 255}, Red | Blue},
};

ControlSpec controlTable[LampControlCount];

class LampSceneEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        textures = new TempDir();
        textureDir = textures->dir();
        emptyDir = textureDir / "empty";
        fs::create_directory(emptyDir);
        for (const SolidTexture& t : kSolidTextures) {
            std::vector<unsigned char> pixels(static_cast<size_t>(t.side) * t.side * 3);
            for (size_t i = 0; i < pixels.size(); ++i)
                pixels[i] = t.rgb[i % 3];
            std::string error;
            ASSERT_TRUE(saveBmp24((textureDir / t.fileName).c_str(), t.side, t.side,
                                  pixels.data(), error))
                << error;
        }
        ASSERT_TRUE(loadSolidTextures());

        fillControlTable(controlTable);
        ModelerApplication* app = ModelerApplication::Instance();
        app->Init(createLampView, controlTable, LampControlCount);
        app->windows->Show();
        ModelerView* view = app->windows->view;
        ASSERT_TRUE(pumpUntil([view] { return view->shown() && view->valid(); }));
    }
    void TearDown() override {
        ModelerApplication::Destroy();
        delete textures;
    }

    static bool loadSolidTextures() { return loadTexturesFrom(textureDir); }
    // Every file missing: every surface is drawn untextured.
    static bool loadNoTextures() { return !loadTexturesFrom(emptyDir); }

private:
    static bool loadTexturesFrom(const fs::path& dir) {
        {
            WorkingDirectory inDir(dir);
            ::testing::internal::CaptureStderr();
            loadTextures(emptyDir.string());  // the empty folder as data folder: nothing to fall back on
            ::testing::internal::GetCapturedStderr();
        }
        for (int id = 0; id < TextureCount; ++id)
            if (!textureSlot(static_cast<TextureId>(id)).usable)
                return false;
        return true;
    }
    static TempDir* textures;
    static fs::path textureDir;
    static fs::path emptyDir;
};

TempDir* LampSceneEnvironment::textures = nullptr;

fs::path LampSceneEnvironment::textureDir;
fs::path LampSceneEnvironment::emptyDir;

const ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new LampSceneEnvironment);

// Every test starts from the initial controls, the default camera, Normal mode
// (in GL too), Medium quality and a fresh action clock, with the view's context current.
class LampSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        app = ModelerApplication::Instance();
        view = app->windows->view;
        for (int i = 0; i < LampControlCount; ++i)
            app->SetControlValue(i, controlTable[i].value);
        *view->camera = OrbitCamera();
        DrawSettings::instance().setDrawMode(DrawMode::Normal);
        DrawSettings::instance().setQuality(RenderQuality::Medium);
        lampAnimationState() = LampAnimationState();
        view->make_current();
        applyDrawMode(); // the floor and walls take the polygon mode a previous test left
    }
    void TearDown() override {
        DrawSettings::instance().setDrawMode(DrawMode::Normal);
        ASSERT_TRUE(LampSceneEnvironment::loadSolidTextures());
    }

    // The lamp drawn alone in world coordinates (identity viewing transform).
    DrawRecord recordLampInWorld(const LampPose& pose) {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        return record([&] { drawLamp(pose, readLampControls().data(), lampAnimationState()); });
    }

    void lookAt(Vec3 target, float azimuth, float elevation, float dolly) {
        OrbitCamera& camera = *view->camera;
        camera.lookAt[0] = static_cast<float>(target.x);
        camera.lookAt[1] = static_cast<float>(target.y);
        camera.lookAt[2] = static_cast<float>(target.z);
        camera.azimuth = azimuth;
        camera.elevation = elevation;
        camera.dolly = dolly;
        camera.dirty = true;
    }

    Frame drawFrame() {
        view->draw();
        return Frame(view->w(), view->h());
    }

    ModelerApplication* app = nullptr;
    ModelerView* view = nullptr;
};

constexpr float kPi = 3.14159265f;

// ---- The lamp's hierarchy ----

TEST_F(LampSceneTest, LampRestoresTheStackAndNestsAtMostThreeLevels) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const GLint entryDepth = modelViewDepth();
    DrawRecord drawn = record(
        [] { drawLamp(computeLampPose(), readLampControls().data(), lampAnimationState()); });
    EXPECT_EQ(modelViewDepth(), entryDepth);
    EXPECT_EQ(drawn.pushes, 18);
    EXPECT_EQ(drawn.pops, 18);
    EXPECT_LE(drawn.deepestPush - entryDepth, 3);
    for (const ShapeCall& shape : drawn.shapes)
        EXPECT_LE(shape.stackDepth - entryDepth, 3);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(LampSceneTest, BaseUndersideFollowsPositionAndHeight) {
    struct Case {
        double x, y, z, height;
        Vec3 underside;
    };
    const Case cases[] = {
        {0, 0, 0, 1, {0, -1, 0}},      // initial controls: on the floor
        {0, 0, 0, 2, {0, -2, 0}},      // twice as tall, one unit below the floor
        {2, 1.5, -3, 1, {2, 0.5, -3}}, // moved and lifted
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("height " + std::to_string(c.height) + ", y " + std::to_string(c.y));
        app->SetControlValue(XPosition, c.x);
        app->SetControlValue(YPosition, c.y);
        app->SetControlValue(ZPosition, c.z);
        app->SetControlValue(Height, c.height);
        DrawRecord drawn = recordLampInWorld(computeLampPose());
        ASSERT_FALSE(drawn.shapes.empty());

        // The first shape is the base plate, drawn in the lamp frame.
        const ShapeCall& plate = drawn.shapes.front();
        EXPECT_EQ(plate.shape, Shape::Cylinder);
        EXPECT_EQ(plate.args, (std::vector<double>{0.05, 2.1, 2.1}));
        expectNear(transformPoint(plate.modelView, {0, 0, 0}), c.underside);
        // The lamp frame's +z runs up the world's y, stretched by the height.
        expectNear(transformDirection(plate.modelView, {0, 0, 1}), {0, c.height, 0});
    }
}

TEST_F(LampSceneTest, LowerArmStandsVerticalUntilTheBasePitchTiltsIt) {
    // Pitching turns the arm about the lamp frame's y axis (world -z), toward world -x.
    struct Case {
        double pitch;
        Vec3 armAxis;
    };
    const Case cases[] = {{0, {0, 1, 0}}, {30, {-0.5, std::sqrt(0.75), 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE("base pitch " + std::to_string(c.pitch));
        app->SetControlValue(BasePitch, c.pitch);
        DrawRecord drawn = recordLampInWorld(computeLampPose());
        // The first triangle is a joint plate of the lower-arm frame.
        auto joint = std::find_if(drawn.shapes.begin(), drawn.shapes.end(),
                                  [](const ShapeCall& s) { return s.shape == Shape::Triangle; });
        ASSERT_NE(joint, drawn.shapes.end());
        // GL keeps its matrices in single precision.
        expectNear(transformDirection(joint->modelView, {0, 0, 1}), c.armAxis, 1e-6);
    }
}

// ---- Materials, spot light and the state left behind ----

TEST_F(LampSceneTest, SteelBodyAndGlowingSocketAndBulb) {
    app->SetControlValue(LightRed, 1);
    app->SetControlValue(LightGreen, 2);
    app->SetControlValue(LightBlue, 3);
    DrawRecord drawn = recordLampInWorld(computeLampPose());
    ASSERT_GE(drawn.shapes.size(), 3u);

    // Everything up to the shade is steel-textured in 0.47 grey...
    const size_t glowing = drawn.shapes.size() - 2;
    for (size_t i = 0; i < glowing; ++i) {
        SCOPED_TRACE("shape " + std::to_string(i));
        EXPECT_TRUE(drawn.shapes[i].textured);
        EXPECT_EQ(drawn.shapes[i].ambient, (std::array<float, 4>{0.47f, 0.47f, 0.47f, 1}));
    }
    EXPECT_EQ(drawn.shapes[glowing - 1].shape, Shape::OpenCone)
        << "the shade is the last steel piece";

    // ...then the socket and the bulb, untextured, take the light's colour as ambient.
    EXPECT_EQ(drawn.shapes[glowing].shape, Shape::Cylinder);
    EXPECT_EQ(drawn.shapes[glowing + 1].shape, Shape::Sphere);
    for (size_t i = glowing; i < drawn.shapes.size(); ++i) {
        EXPECT_FALSE(drawn.shapes[i].textured);
        EXPECT_EQ(drawn.shapes[i].ambient, (std::array<float, 4>{1, 2, 3, 1}));
    }
}

TEST_F(LampSceneTest, LeavesMatrixTextureLightAndMaterialAsPromised) {
    view->ModelerView::draw(); // a viewing transform to keep
    const Matrix entry = currentModelView();
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_LIGHT2);

    drawLamp(computeLampPose(), readLampControls().data(), lampAnimationState());

    EXPECT_EQ(currentModelView(), entry);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT2));
    const DrawSettings& settings = DrawSettings::instance();
    EXPECT_EQ(std::vector<float>(settings.ambientColour, settings.ambientColour + 4),
              (std::vector<float>{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(std::vector<float>(settings.diffuseColour, settings.diffuseColour + 4),
              (std::vector<float>{0.47f, 0.47f, 0.47f, 1}));
    GLfloat material[4];
    glGetMaterialfv(GL_FRONT, GL_AMBIENT, material);
    EXPECT_FLOAT_EQ(material[0], 0.5f);
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, material);
    EXPECT_FLOAT_EQ(material[0], 0.47f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(LampSceneTest, SpotLightSitsAtTheBulbAndShinesAlongTheShade) {
    app->SetControlValue(BaseRotation, 40);
    app->SetControlValue(LampPitchControl, 100);
    app->SetControlValue(LampRotationControl, 30);
    view->ModelerView::draw(); // eye coordinates of the default camera
    DrawRecord drawn = record(
        [] { drawLamp(computeLampPose(), readLampControls().data(), lampAnimationState()); });
    ASSERT_FALSE(drawn.shapes.empty());
    const ShapeCall& bulb = drawn.shapes.back();
    ASSERT_EQ(bulb.shape, Shape::Sphere);

    // The bulb's frame is the shade frame moved 1.38 along the beam.
    GLfloat position[4], direction[3];
    glGetLightfv(GL_LIGHT2, GL_POSITION, position);
    glGetLightfv(GL_LIGHT2, GL_SPOT_DIRECTION, direction);
    expectNear({position[0], position[1], position[2]},
               transformPoint(bulb.modelView, {0, -0.2, 0}), 1e-4);
    EXPECT_FLOAT_EQ(position[3], 1.0f);
    expectNear(normalised(Vec3{direction[0], direction[1], direction[2]}),
               normalised(transformDirection(bulb.modelView, {0, 0, 1})), 1e-5);

    GLfloat cutoff = 0, exponent = 0, specular[4];
    glGetLightfv(GL_LIGHT2, GL_SPOT_CUTOFF, &cutoff);
    glGetLightfv(GL_LIGHT2, GL_SPOT_EXPONENT, &exponent);
    glGetLightfv(GL_LIGHT2, GL_SPECULAR, specular);
    EXPECT_EQ(cutoff, 42.0f);
    EXPECT_EQ(exponent, 10.0f);
    EXPECT_EQ(std::vector<float>(specular, specular + 4), (std::vector<float>{1, 1, 1, 1}));
}

TEST_F(LampSceneTest, LightColourDimsAtFrameSixtyWhenTheLampIsSad) {
    struct Case {
        LampMood mood;
        LampAction action;
        int32_t frame;
        float light[3];
        std::array<float, 4> diffuse;
    };
    const Case cases[] = {
        {LampMood::Normal, LampAction::Nothing, 0, {5, 5, 5}, {5, 5, 5, 1}},
        {LampMood::Normal, LampAction::Yell, 60, {5, 5, 5}, {5, 5, 5, 1}},
        {LampMood::Depressed, LampAction::Nothing, 59, {5, 5, 5}, {5, 5, 5, 3}},
        {LampMood::Depressed, LampAction::Nothing, 60, {5, 5, 5}, {1, 1, 1, 1}},
        {LampMood::Depressed, LampAction::Poke, 60, {2, 2, 2}, {-2, -2, -2, 1}},
        {LampMood::Depressed, LampAction::Nothing, 60, {1, 2, 3.5}, {-3, -2, -0.5, 1}},
        {LampMood::Happy, LampAction::Yell, 0, {5, 5, 5}, {5, 5, 5, 3}},
        {LampMood::Happy, LampAction::Yell, 60, {5, 5, 5}, {1, 1, 1, 1}},
        {LampMood::Happy, LampAction::Poke, 60, {5, 5, 5}, {5, 5, 5, 1}},
        {LampMood::Angry, LampAction::Yell, 60, {5, 5, 5}, {5, 5, 5, 1}},
        {LampMood::Normal, LampAction::Nothing, 12, {0.5, 1.5, 2.5}, {0.5, 1.5, 2.5, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mood " + std::to_string(int(c.mood)) + ", action " +
                     std::to_string(int(c.action)) + ", frame " + std::to_string(c.frame) +
                     ", red " + std::to_string(c.light[0]));
        app->SetControlValue(LightRed, c.light[0]);
        app->SetControlValue(LightGreen, c.light[1]);
        app->SetControlValue(LightBlue, c.light[2]);
        // The process-wide clock stays fresh: the light follows the state it is given.
        const LampAnimationState animation = {c.frame, static_cast<int32_t>(c.mood),
                                              static_cast<int32_t>(c.action)};
        drawLamp(LampPose(), readLampControls().data(), animation);
        std::array<float, 4> diffuse;
        glGetLightfv(GL_LIGHT2, GL_DIFFUSE, diffuse.data());
        EXPECT_EQ(diffuse, c.diffuse);
    }
}

// ---- Whole frames ----

TEST_F(LampSceneTest, FrameShowsTheSteelBaseWhereTheCameraProjectsIt) {
    drawFrame(); // places the spot light for this camera, as every later frame has it
    DrawRecord drawn = record([&] { view->draw(); });
    Frame withLamp(view->w(), view->h());
    view->ModelerView::draw();
    drawRoom();
    Frame roomOnly(view->w(), view->h());

    // The base disc is the lamp's second shape; take a point on its top face.
    auto base = std::find_if(drawn.shapes.begin(), drawn.shapes.end(), [](const ShapeCall& s) {
        return s.shape == Shape::Cylinder && s.args == std::vector<double>{0.15, 2.0, 2.0};
    });
    ASSERT_NE(base, drawn.shapes.end());
    GLdouble projection[16];
    GLint viewport[4];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    const Vec3 topPoints[] = {{1.2, 0, 0.15}, {-1.2, 0, 0.15}, {0, -1.2, 0.15}};
    for (const Vec3& p : topPoints) {
        GLdouble wx, wy, wz;
        ASSERT_TRUE(
            gluProject(p.x, p.y, p.z, base->modelView.data(), projection, viewport, &wx, &wy, &wz));
        const int x = static_cast<int>(wx), y = static_cast<int>(wy);
        ASSERT_TRUE(x >= 0 && x < view->w() && y >= 0 && y < view->h())
            << "the base is out of view";
        SCOPED_TRACE("pixel " + std::to_string(x) + ", " + std::to_string(y));
        EXPECT_EQ(channels(withLamp.at(x, y)), Red | Blue) << "steel shows on the base";
        EXPECT_EQ(channels(roomOnly.at(x, y)), Green) << "the rug shows without the lamp";
    }
}

TEST_F(LampSceneTest, FrameUploadsEachTextureOnceInDrawingOrderAtItsSide) {
    // The rug's file is 256 pixels: it alone is uploaded at the side it was loaded with.
    struct Expected {
        TextureId texture;
        GLsizei side;
    };
    const Expected order[] = {{WoodTexture, 256}, {MonsterTexture, 256}, {OldManTexture, 256},
                              {NemoTexture, 512}, {FrontTexture, 512},   {SteelTexture, 512}};
    DrawRecord drawn = record([&] { view->draw(); });
    ASSERT_EQ(drawn.uploads.size(), std::size(order));
    for (size_t i = 0; i < drawn.uploads.size(); ++i) {
        SCOPED_TRACE(textureSlot(order[i].texture).fileName);
        EXPECT_EQ(drawn.uploads[i].pixels, textureSlot(order[i].texture).pixels);
        EXPECT_EQ(drawn.uploads[i].width, order[i].side);
        EXPECT_EQ(drawn.uploads[i].height, order[i].side);
    }
}

TEST_F(LampSceneTest, WireframeFrameDiffersFromNormalAndShowsTheBackground) {
    Frame normal = drawFrame();
    DrawSettings::instance().setDrawMode(DrawMode::Wireframe);
    drawFrame(); // the floor and walls follow from the second frame on
    Frame wireframe = drawFrame();

    const int pixels = normal.width * normal.height;
    EXPECT_LT(normal.blackPixels(), pixels / 100) << "the room fills the normal frame";
    EXPECT_GT(wireframe.blackPixels(), pixels / 2)
        << "between the lines the cleared background shows";
    EXPECT_GT(normal.differingPixels(wireframe), pixels / 2);
}

// ---- The room ----

struct RoomView {
    const char* surface;
    Vec3 target; // looked at, so it lands on the centre pixel
    float azimuth, elevation, dolly;
    TextureId texture;
};

// Each surface seen from inside the room, 8 to 10 units away.
const RoomView kRoomViews[] = {
    {"floor in a corner", {13, -1, -13}, 0.75f * kPi, 1.2f, -8, WoodTexture},
    {"back wall below its picture", {8, 0.5, -15}, kPi, 0, -10, WoodTexture},
    {"wall x = +15 above its picture", {15, 27, 12}, 0.5f * kPi, 0, -10, WoodTexture},
    {"rug", {5, -0.89, 5}, kPi, 1.2f, -8, MonsterTexture},
    {"picture on the wall x = +15", {14.89, 14.5, 3}, 0.5f * kPi, 0, -10, OldManTexture},
    {"picture on the wall x = -15", {-14.89, 14.5, 3}, -0.5f * kPi, 0, -10, NemoTexture},
    {"picture on the back wall", {0, 14.5, -14.89}, kPi, 0, -10, FrontTexture},
};

TEST_F(LampSceneTest, RoomShowsEachTextureOnItsSurface) {
    for (const RoomView& v : kRoomViews) {
        SCOPED_TRACE(v.surface);
        lookAt(v.target, v.azimuth, v.elevation, v.dolly);
        Frame frame = drawFrame();
        Pixel p = frame.at(frame.width / 2, frame.height / 2);
        EXPECT_EQ(channels(p), kSolidTextures[v.texture].mask) << p.r << " " << p.g << " " << p.b;
    }
}

TEST_F(LampSceneTest, RoomWithoutUsableTexturesIsPlainGrey) {
    ASSERT_TRUE(LampSceneEnvironment::loadNoTextures());
    for (const RoomView& v : kRoomViews) {
        SCOPED_TRACE(v.surface);
        lookAt(v.target, v.azimuth, v.elevation, v.dolly);
        Frame frame = drawFrame();
        Pixel p = frame.at(frame.width / 2, frame.height / 2);
        EXPECT_EQ(channels(p), Grey) << p.r << " " << p.g << " " << p.b;
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    }
}

TEST_F(LampSceneTest, RoomLeavesMatrixTextureAndGreyMaterial) {
    view->ModelerView::draw();
    const Matrix entry = currentModelView();
    drawRoom();
    EXPECT_EQ(currentModelView(), entry);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    const DrawSettings& settings = DrawSettings::instance();
    EXPECT_EQ(std::vector<float>(settings.ambientColour, settings.ambientColour + 4),
              (std::vector<float>{0.2f, 0.2f, 0.2f, 1}));
    EXPECT_EQ(std::vector<float>(settings.diffuseColour, settings.diffuseColour + 4),
              (std::vector<float>{0.2f, 0.2f, 0.2f, 1}));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Rays through the room and how far they run to the first surface: worked out
// by hand from the room's measures; "open" where the walls end and nothing is drawn.
struct RoomRay {
    const char* meets;
    Vec3 from, along;
    double reach;
    bool open;
};

const RoomRay kRoomRays[] = {
    {"rug, straight down", {0, 5, 0}, {0, -1, 0}, 5.89, false},
    {"rug, slanting", {2, 4, 1}, {1, -2, 0.5}, 4.89 / 2 * std::sqrt(5.25), false},
    {"floor in a corner, beyond the rug", {13, 3, -13}, {0, -2, 0}, 4, false},
    {"picture on the wall x = +15", {0, 5, 0}, {1, 0, 0}, 14.89, false},
    {"wall x = +15 beside its picture", {0, 2, 13}, {1, 0, 0}, 15, false},
    {"picture on the wall x = -15", {0, 10, 0}, {-3, 0, 0}, 14.89, false},
    {"picture on the back wall", {0, 10, 0}, {0, 0, -1}, 14.89, false},
    {"back wall below its picture", {8, 0, 0}, {0, 0, -1}, 15, false},
    {"open top", {0, 5, 0}, {0, 1, 0}, 25, true},
    {"open front", {0, 5, 3}, {0, 0, 1}, 12, true},
    {"nothing, from outside", {0, 5, 20}, {0, 0, 1}, 6, true},
    {"nothing, no direction", {0, 5, 0}, {0, 0, 0}, 6, true},
};

// The reach, and the drawn room's depth at the centre of a narrow view along the ray.
TEST_F(LampSceneTest, RoomReachIsWhereTheRayMeetsTheDrawnRoom) {
    const double zNear = 0.05, zFar = 100;
    for (const RoomRay& ray : kRoomRays) {
        SCOPED_TRACE(ray.meets);
        const double from[3] = {ray.from.x, ray.from.y, ray.from.z};
        const double along[3] = {ray.along.x, ray.along.y, ray.along.z};
        EXPECT_NEAR(roomReach(from, along), ray.reach, 1e-9);
        if (ray.along.x == 0 && ray.along.y == 0 && ray.along.z == 0)
            continue;

        glViewport(0, 0, view->w(), view->h());
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(10, double(view->w()) / view->h(), zNear, zFar);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        const bool vertical = ray.along.x == 0 && ray.along.z == 0;
        gluLookAt(ray.from.x, ray.from.y, ray.from.z, ray.from.x + ray.along.x,
                  ray.from.y + ray.along.y, ray.from.z + ray.along.z, 0, vertical ? 0 : 1,
                  vertical ? 1 : 0);
        glEnable(GL_DEPTH_TEST);
        glClearDepth(1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawRoom();
        GLfloat depth = 0;
        glReadBuffer(GL_BACK);
        glReadPixels(view->w() / 2, view->h() / 2, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        if (ray.open) {
            EXPECT_EQ(depth, 1) << "nothing is drawn there";
            continue;
        }
        ASSERT_LT(depth, 1) << "the room is drawn there";
        const double ndc = 2.0 * depth - 1;
        const double distance = 2 * zFar * zNear / (zFar + zNear - ndc * (zFar - zNear));
        EXPECT_NEAR(distance, ray.reach, 0.01);
    }
}

TEST_F(LampSceneTest, WireframeTurnsTheRugToLinesAtOnceAndTheFloorNextFrame) {
    const RoomView& rug = kRoomViews[3];
    lookAt(rug.target, rug.azimuth, rug.elevation, rug.dolly);
    drawFrame();
    DrawSettings::instance().setDrawMode(DrawMode::Wireframe);

    // Around the centre: first the filled floor shows between the rug's lines, then the background.
    auto countAroundCentre = [](const Frame& frame, int mask) {
        int count = 0;
        for (int dy = -20; dy <= 20; ++dy)
            for (int dx = -20; dx <= 20; ++dx)
                count += channels(frame.at(frame.width / 2 + dx, frame.height / 2 + dy)) == mask;
        return count;
    };
    const int area = 41 * 41;
    Frame first = drawFrame();
    EXPECT_GT(countAroundCentre(first, Red), area / 2) << "the wood floor shows through the rug";
    Frame second = drawFrame();
    EXPECT_GT(countAroundCentre(second, 0), area / 2) << "the floor is lines too";
}

} // namespace
