// The process-wide draw settings: initial values, the material calls per draw
// mode and the polygon mode and shade model they apply. Needs an X display,
// since the operations talk to OpenGL.
#include "draw/draw_settings.h"

#include "support/gl_window.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using Colour = GLfloat[4];

// Both arguments are plain pointers and must have four elements. The comparison allows for float
// rounding, and a mismatch does not stop the test, so all wrong components are reported.
void expectColour(const GLfloat* actual, const Colour expected, const char* what) {
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(actual[i], expected[i]) << what << "[" << i << "]";
}

// One shown GL window for the whole suite; the settings are put back after each test.
class DrawSettingsTest : public ::testing::Test {
protected:
    // The window is made once before the first test and released in TearDownTestSuite, not when
    // static objects are destroyed at program exit.
    static void SetUpTestSuite() { window = std::make_unique<TestGlWindow>(64, 64); }
    static void TearDownTestSuite() { window.reset(); }

    void SetUp() override {
        window->make_current();
    }
    void TearDown() override {
        // Only the settings object is put back. OpenGL state carries over to the next test, so
        // each test sets the state it later checks. The error query makes a GL error left pending
        // by any call in the test fail that test.
        settings() = saved;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    static DrawSettings& settings() { return DrawSettings::instance(); }

    static std::unique_ptr<TestGlWindow> window;
    // A copy, not a reference. It is taken when the fixture is constructed, before SetUp and the
    // test body, so it holds the values from before the test.
    DrawSettings saved = DrawSettings::instance();
};

std::unique_ptr<TestGlWindow> DrawSettingsTest::window;

TEST_F(DrawSettingsTest, StartsInNormalModeAtMediumQualityWithBlackAmbientAndGreyDiffuse) {
    const Colour black = {0, 0, 0, 1};
    const Colour grey = {0.5f, 0.5f, 0.5f, 1};
    // Equal addresses show that both calls return the same object. The initial values can be
    // checked in any test order because TearDown restores the settings after each test.
    EXPECT_EQ(&DrawSettings::instance(), &DrawSettings::instance());
    EXPECT_EQ(settings().rayStream, nullptr);
    EXPECT_EQ(settings().drawMode, DrawMode::Normal);
    EXPECT_EQ(settings().quality, RenderQuality::Medium);
    expectColour(settings().ambientColour, black, "ambient");
    expectColour(settings().diffuseColour, grey, "diffuse");
}

// What a material call must leave in the settings and in OpenGL, per draw mode.
struct MaterialCase {
    DrawMode mode;
    bool diffuse;      // setDiffuse, else setAmbient
    bool materialSet;  // the GL material of that kind takes the colour
    bool colourSet;    // glColor takes the colour
};

// Only Normal mode hands colours to the GL material. In the other two modes the diffuse colour
// goes to glColor, and the ambient colour is stored without reaching OpenGL at all.
const MaterialCase kMaterialCases[] = {
    {DrawMode::Normal, false, true, false},      {DrawMode::Normal, true, true, false},
    {DrawMode::Wireframe, false, false, false},  {DrawMode::Wireframe, true, false, true},
    {DrawMode::FlatShaded, false, false, false}, {DrawMode::FlatShaded, true, false, true},
};

TEST_F(DrawSettingsTest, MaterialCallsStoreTheColourAndReachOpenGLByMode) {
    // Each sentinel differs from the wanted colour and from the other sentinels in every
    // component, so a write to the wrong target shows. They are set again for each case, since GL
    // state outlives the loop body.
    const Colour sentinelAmbient = {0.9f, 0.8f, 0.7f, 0.6f};
    const Colour sentinelDiffuse = {0.1f, 0.2f, 0.3f, 0.4f};
    const Colour sentinelCurrent = {0.45f, 0.55f, 0.65f, 0.75f};
    const Colour wanted = {0.2f, 0.35f, 0.6f, 1.0f};

    for (const MaterialCase& c : kMaterialCases) {
        SCOPED_TRACE(testing::Message()
                     << "mode " << int(c.mode) << (c.diffuse ? " diffuse" : " ambient"));
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, sentinelAmbient);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, sentinelDiffuse);
        glColor4fv(sentinelCurrent);
        settings().drawMode = c.mode;
        settings().ambientColour[3] = 0.25f;  // a stray alpha is replaced, not kept
        settings().diffuseColour[3] = 0.25f;
        // The pointer refers to the live settings, so the values must be copied before the call to
        // have something to compare with afterwards.
        Colour otherBefore;
        const float* other = c.diffuse ? settings().ambientColour : settings().diffuseColour;
        std::copy(other, other + 4, otherBefore);

        if (c.diffuse)
            settings().setDiffuse(wanted[0], wanted[1], wanted[2]);
        else
            settings().setAmbient(wanted[0], wanted[1], wanted[2]);

        expectColour(c.diffuse ? settings().diffuseColour : settings().ambientColour, wanted,
                     "stored");
        expectColour(other, otherBefore, "other stored colour");

        GLenum changed = c.diffuse ? GL_DIFFUSE : GL_AMBIENT;
        // glGetMaterialfv accepts one face at a time, so front and back are read separately.
        for (GLenum face : {GL_FRONT, GL_BACK}) {
            Colour ambient, diffuse;
            glGetMaterialfv(face, GL_AMBIENT, ambient);
            glGetMaterialfv(face, GL_DIFFUSE, diffuse);
            expectColour(ambient, c.materialSet && changed == GL_AMBIENT ? wanted : sentinelAmbient,
                         face == GL_FRONT ? "front ambient" : "back ambient");
            expectColour(diffuse, c.materialSet && changed == GL_DIFFUSE ? wanted : sentinelDiffuse,
                         face == GL_FRONT ? "front diffuse" : "back diffuse");
        }
        Colour current;
        glGetFloatv(GL_CURRENT_COLOR, current);
        expectColour(current, c.colourSet ? wanted : sentinelCurrent, "current colour");
    }
}

TEST_F(DrawSettingsTest, ApplyDrawModeSetsPolygonModeAndShadeModel) {
    struct ModeCase {
        DrawMode mode;
        GLint polygonMode, shadeModel;  // 0: left as it was
    };
    // The last three modes are expected to apply nothing: setDrawMode stores them, but
    // applyDrawMode leaves both GL states alone. 0 can mark this because none of the GL constants
    // used here is 0.
    const ModeCase cases[] = {
        {DrawMode::Normal, GL_FILL, GL_SMOOTH},   {DrawMode::Wireframe, GL_LINE, GL_FLAT},
        {DrawMode::FlatShaded, GL_FILL, GL_FLAT}, {static_cast<DrawMode>(0), 0, 0},
        {static_cast<DrawMode>(4), 0, 0},         {static_cast<DrawMode>(-1), 0, 0},
    };
    for (const ModeCase& c : cases) {
        // With a single starting shade, a mode that asks for that same shade would pass even if it
        // made no call.
        for (GLint startShade : {GL_SMOOTH, GL_FLAT}) {
            SCOPED_TRACE(testing::Message()
                         << "mode " << int(c.mode) << " from shade " << startShade);
            // No mode asks for GL_POINT, so any change of the polygon mode is visible.
            glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
            glShadeModel(startShade);

            // Choosing a mode alone makes no GL call.
            settings().setDrawMode(c.mode);
            EXPECT_EQ(settings().drawMode, c.mode);
            // GL_POLYGON_MODE returns two values, front and then back, so the query needs room for
            // both.
            GLint polygonMode[2], shadeModel;
            glGetIntegerv(GL_POLYGON_MODE, polygonMode);
            EXPECT_EQ(polygonMode[0], GL_POINT);

            settings().applyDrawMode();
            glGetIntegerv(GL_POLYGON_MODE, polygonMode);
            glGetIntegerv(GL_SHADE_MODEL, &shadeModel);
            GLint expectedPolygon = c.polygonMode ? c.polygonMode : GL_POINT;
            EXPECT_EQ(polygonMode[0], expectedPolygon) << "front";
            EXPECT_EQ(polygonMode[1], expectedPolygon) << "back";
            EXPECT_EQ(shadeModel, c.shadeModel ? c.shadeModel : startShade);
        }
    }
}

} // namespace
