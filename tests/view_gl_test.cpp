// The camera's viewing transform and the frame setup of the model view, read
// back from a real OpenGL context. Needs an X display.
#include "view/frame_setup.h"
#include "view/modeler_view.h"
#include "view/orbit_camera.h"

#include "support/gl_window.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using Matrix = GLfloat[16];

// OpenGL returns the sixteen values column by column, so elements 12 to 14 hold the translation.
// The transform helper below relies on the same layout.
void readMatrix(GLenum which, Matrix out) { glGetFloatv(which, out); }

void expectMatrixNear(const Matrix actual, const Matrix expected, float tolerance) {
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
}

void expectVectorNear(const GLfloat* actual, const GLfloat* expected, int count, float tolerance,
                      const char* what) {
    for (int i = 0; i < count; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << what << "[" << i << "]";
}

// A camera as the position files set it: parameters assigned, eye and up stale.
struct CameraCase {
    const char* name;
    float elevation, azimuth, dolly, twist;
    float lookAt[3];
    double upY;  // which way up the eye must be for this elevation
};

// In each row upY is the sign of cos(elevation). An elevation of 2.5 gives about -0.80, hence -1,
// while 7.0 is about 0.72 past a full turn and gives about 0.75, hence 1.
const CameraCase kCameras[] = {
    {"defaults", 0.2f, 3.1415927f, -20.0f, 0.0f, {0, 0, 0}, 1},
    {"turned and raised", 1.1f, 0.7f, -12.0f, 0.0f, {0, 0, 0}, 1},
    {"over the top", 2.5f, -1.9f, -15.0f, 0.0f, {0, 0, 0}, -1},
    {"beyond one turn", 7.0f, 4.0f, -9.0f, 0.0f, {0, 0, 0}, 1},
    {"below the horizon", -0.6f, 2.0f, -18.0f, 0.0f, {0, 0, 0}, 1},
    {"eye past the look-at point", 0.4f, 1.0f, 6.0f, 0.0f, {0, 0, 0}, 1},
    {"panned away", 0.3f, 2.8f, -7.5f, 0.0f, {1.5f, -2.0f, 3.0f}, 1},
    {"twisted", 0.5f, 1.2f, -10.0f, 2.4f, {0.5f, 0.0f, -1.0f}, 1},
};

void applyCase(const CameraCase& c, OrbitCamera& camera) {
    camera.elevation = c.elevation;
    camera.azimuth = c.azimuth;
    camera.dolly = c.dolly;
    camera.twist = c.twist;
    for (int i = 0; i < 3; ++i) {
        camera.lookAt[i] = c.lookAt[i];
        camera.eye[i] = 99.0f;  // stale: applyView must derive it again
        camera.up[i] = 0.0f;
    }
    // Marks the stale eye and up as out of date. The test expects applyView to clear this flag
    // once it has derived them.
    camera.dirty = true;
}

TEST(ViewGlTest, ApplyViewMatchesGluLookAt) {
    TestGlWindow window(64, 64);
    glMatrixMode(GL_MODELVIEW);
    for (const CameraCase& c : kCameras) {
        SCOPED_TRACE(c.name);
        OrbitCamera camera;
        applyCase(c, camera);
        // For the defaults row (0.2, pi, -20) the formula puts the eye at about (0, 3.97, 19.6):
        // the negative dolly cancels the minus sign in y and the negative cosine in z.
        double e = c.elevation, a = c.azimuth, d = c.dolly;
        double eye[3] = {c.lookAt[0] + d * std::sin(a) * std::cos(e), c.lookAt[1] - d * std::sin(e),
                         c.lookAt[2] + d * std::cos(a) * std::cos(e)};

        // Both start from the same non-identity matrix: applyView multiplies onto it.
        Matrix actual, expected;
        glLoadIdentity();
        glTranslated(0.25, -0.5, 1.0);
        glRotated(20, 0.0, 1.0, 0.0);
        camera.applyView();
        readMatrix(GL_MODELVIEW_MATRIX, actual);

        glLoadIdentity();
        glTranslated(0.25, -0.5, 1.0);
        glRotated(20, 0.0, 1.0, 0.0);
        // The twist has no part in this reference, so the row with twist 2.4 passes only if
        // applyView leaves it out of the matrix as well.
        gluLookAt(eye[0], eye[1], eye[2], c.lookAt[0], c.lookAt[1], c.lookAt[2], 0, c.upY, 0);
        readMatrix(GL_MODELVIEW_MATRIX, expected);

        expectMatrixNear(actual, expected, 1e-5f);
        EXPECT_FALSE(camera.dirty);
    }
    // OpenGL keeps an error flag until it is read, so one check after the loop covers the calls of
    // every case.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// What one frame setup left in the GL state, captured inside the draw that FLTK made.
struct FrameState {
    GLint viewport[4];
    Matrix projection, modelView;
    GLfloat light0Position[4], light1Position[4], light0Diffuse[4], light1Diffuse[4];
    GLint matrixMode, shadeModel;
    bool depthTest, lighting, light0, light1, normalize;
};

class ProbeView : public ModelerView {
public:
    // An FLTK window makes itself the current group while it is constructed; end() closes it, so
    // widgets created later do not become its children.
    ProbeView(int w, int h) : ModelerView(100, 100, w, h, "probe view") { end(); }
    void draw() override {
        ModelerView::draw();
        capture();
        // Counted last, so whoever sees the number grow finds the matching frame already captured.
        ++draws;
    }
    void capture() {
        glGetIntegerv(GL_VIEWPORT, frame.viewport);
        readMatrix(GL_PROJECTION_MATRIX, frame.projection);
        readMatrix(GL_MODELVIEW_MATRIX, frame.modelView);
        // OpenGL stores a light's position in eye coordinates, already multiplied by the
        // model-view matrix that was current when it was set. What is read here therefore depends
        // on the camera.
        glGetLightfv(GL_LIGHT0, GL_POSITION, frame.light0Position);
        glGetLightfv(GL_LIGHT1, GL_POSITION, frame.light1Position);
        glGetLightfv(GL_LIGHT0, GL_DIFFUSE, frame.light0Diffuse);
        glGetLightfv(GL_LIGHT1, GL_DIFFUSE, frame.light1Diffuse);
        glGetIntegerv(GL_MATRIX_MODE, &frame.matrixMode);
        glGetIntegerv(GL_SHADE_MODEL, &frame.shadeModel);
        frame.depthTest = glIsEnabled(GL_DEPTH_TEST);
        frame.lighting = glIsEnabled(GL_LIGHTING);
        frame.light0 = glIsEnabled(GL_LIGHT0);
        frame.light1 = glIsEnabled(GL_LIGHT1);
        frame.normalize = glIsEnabled(GL_NORMALIZE);
    }
    // redraw() only marks the view as needing a draw, and the draw itself happens while events are
    // pumped. Comparing with the earlier count keeps a frame that was already drawn from passing
    // as the new one.
    bool drawFrame() {
        int before = draws;
        redraw();
        return pumpUntil([&] { return draws > before; });
    }
    FrameState frame{};
    int draws = 0;
};

// The zero fourth component makes these directions: in transform it cancels the translation
// column, so panning or moving the eye without turning it leaves the expected values alone.
const GLfloat kLight0World[4] = {4, 2, -4, 0};
const GLfloat kLight1World[4] = {-2, 1, 5, 0};
const GLfloat kWhite[4] = {1, 1, 1, 1};

// Column-major product: the element at a given row and column is m[4 * column + row], so out[1]
// sums m[1], m[5], m[9] and m[13] times the parts of v.
void transform(const Matrix m, const GLfloat v[4], GLfloat out[4]) {
    for (int row = 0; row < 4; ++row)
        out[row] = m[row] * v[0] + m[4 + row] * v[1] + m[8 + row] * v[2] + m[12 + row] * v[3];
}

// Checks the captured frame against references built in the same context.
void expectFrameSetUp(ProbeView& view, bool oneTimeStateOn) {
    const FrameState& f = view.frame;
    EXPECT_EQ(f.viewport[0], 0);
    EXPECT_EQ(f.viewport[1], 0);
    EXPECT_EQ(f.viewport[2], view.w());
    EXPECT_EQ(f.viewport[3], view.h());

    // The references overwrite the live matrices of the view's own context. The values in f were
    // copied during the draw and do not change.
    view.make_current();
    Matrix projection, modelView;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // At 300 x 200 the aspect is 1.5, so element 5 is cot(15 degrees), about 3.73, and element 0
    // is that divided by 1.5, about 2.49.
    gluPerspective(30.0, double(view.w()) / double(view.h()), 1.0, 100.0);
    readMatrix(GL_PROJECTION_MATRIX, projection);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Works on a copy, because applyView writes to the camera it is called on and the view's own
    // must stay as the frame left it.
    OrbitCamera camera = *view.camera;
    camera.applyView();
    readMatrix(GL_MODELVIEW_MATRIX, modelView);
    expectMatrixNear(f.projection, projection, 1e-6f);
    expectMatrixNear(f.modelView, modelView, 1e-5f);
    EXPECT_EQ(f.matrixMode, GL_MODELVIEW);

    // Directional lights given after the view: fixed in world space.
    GLfloat light0[4], light1[4];
    transform(modelView, kLight0World, light0);
    transform(modelView, kLight1World, light1);
    expectVectorNear(f.light0Position, light0, 4, 1e-5f, "light 0 position");
    expectVectorNear(f.light1Position, light1, 4, 1e-5f, "light 1 position");
    expectVectorNear(f.light0Diffuse, kWhite, 4, 0, "light 0 diffuse");
    // Light 1 is black by default in OpenGL and light 0 white, so this is the check that shows a
    // diffuse colour was really set.
    expectVectorNear(f.light1Diffuse, kWhite, 4, 0, "light 1 diffuse");

    EXPECT_EQ(f.depthTest, oneTimeStateOn);
    EXPECT_EQ(f.lighting, oneTimeStateOn);
    EXPECT_EQ(f.light0, oneTimeStateOn);
    EXPECT_EQ(f.light1, oneTimeStateOn);
    EXPECT_EQ(f.normalize, oneTimeStateOn);
    EXPECT_EQ(f.shadeModel, oneTimeStateOn ? GL_SMOOTH : GL_FLAT);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

void switchOneTimeStateOff(ProbeView& view) {
    view.make_current();
    for (GLenum capability : {GL_DEPTH_TEST, GL_LIGHTING, GL_LIGHT0, GL_LIGHT1, GL_NORMALIZE})
        glDisable(capability);
    // GL_SMOOTH is the default of a new context; only after switching to GL_FLAT can a later frame
    // show whether it set the shading again.
    glShadeModel(GL_FLAT);
}

TEST(ViewGlTest, FrameSetupFollowsCameraAndSizeAndRedoesOneTimeStateAfterResize) {
    ProbeView view(300, 200);
    view.show();
    ASSERT_TRUE(pumpUntil([&] { return view.shown() && view.draws > 0; }));
    {
        SCOPED_TRACE("first frame, default camera");
        expectFrameSetUp(view, true);
    }

    // A moved camera; the one-time state stays as it is while the size holds.
    view.camera->elevation = 0.9f;
    view.camera->azimuth = 2.2f;
    view.camera->lookAt[0] = 1.0f;
    view.camera->lookAt[2] = -2.0f;
    view.camera->dirty = true;
    // If the next frame set the one-time state again, the captured flags would be on and the check
    // below would fail.
    switchOneTimeStateOff(view);
    ASSERT_TRUE(view.drawFrame());
    {
        SCOPED_TRACE("same size, state switched off");
        expectFrameSetUp(view, false);
    }

    // A new size makes the context invalid, so the next frame sets the state again.
    switchOneTimeStateOff(view);
    view.size(180, 260);
    ASSERT_TRUE(view.drawFrame());
    // The frame just awaited can still have been drawn at the old size, so this goes on until a
    // captured viewport has the new width.
    ASSERT_TRUE(pumpUntil([&] { return view.frame.viewport[2] == 180; }));
    {
        SCOPED_TRACE("after resize");
        expectFrameSetUp(view, true);
    }
    view.hide();
}

TEST(ViewGlTest, ZeroHeightViewGetsAspectOne) {
    struct AspectCase {
        int width, height;
        double aspect;
    };
    for (AspectCase c : {AspectCase{300, 200, 1.5}, AspectCase{1, 3, 1.0 / 3},
                         AspectCase{640, 0, 1.0}, AspectCase{0, 0, 1.0}}) {
        // Dividing by a zero height would give infinity for 640 x 0 and NaN for 0 x 0; both must
        // come out as 1.
        EXPECT_DOUBLE_EQ(viewAspectRatio(c.width, c.height), c.aspect)
            << c.width << " x " << c.height;
    }

    // A view that is never shown, drawn in another window's context.
    TestGlWindow window(64, 64);
    ProbeView view(200, 0);
    window.make_current();
    // The qualified call skips ProbeView::draw, so nothing is captured or counted by itself. The
    // capture has to follow before the reference projection below replaces the one this draw
    // loaded.
    view.ModelerView::draw();
    view.capture();
    Matrix expected;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(30.0, 1.0, 1.0, 100.0);
    readMatrix(GL_PROJECTION_MATRIX, expected);
    for (float value : view.frame.projection)
        EXPECT_TRUE(std::isfinite(value));
    expectMatrixNear(view.frame.projection, expected, 1e-6f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

} // namespace
