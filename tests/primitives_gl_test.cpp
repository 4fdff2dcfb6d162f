// The primitive shapes seen through OpenGL's feedback mode: how many polygons
// each quality gives, the state they leave, normals, texture coordinates, and
// nothing drawn while a ray scene export runs. Needs an X display.
#include "draw/draw_settings.h"
#include "draw/primitives.h"

#include "support/gl_window.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Used for the window, the viewport and the way back from window coordinates in readVertex, which
// all have to agree.
constexpr int kWindowSize = 64;

// One vertex of GL_3D_COLOR_TEXTURE feedback, position turned back into
// normalised device coordinates (the same as object space under identity matrices).
struct FeedbackVertex {
    float position[3];
    float texture[4];
};
using FeedbackPolygon = std::vector<FeedbackVertex>;

struct Feedback {
    std::vector<FeedbackPolygon> polygons;
    // Stays 0 for a filled shape; wireframe drawing is counted here because its edges arrive as
    // line tokens.
    int otherTokens = 0;  // points, lines, bitmaps, pixels
    // When set, the polygon list is empty and says nothing about what was drawn.
    bool overflowed = false;

    // Triangles the polygons make; a quad counts as two.
    int triangles() const {
        // A polygon of n corners splits into n - 2 triangles. Counting this way gives the same
        // total whether the driver reports a quad whole (4 - 2 = 2) or as two triangles.
        int count = 0;
        for (const FeedbackPolygon& polygon : polygons)
            count += int(polygon.size()) - 2;
        return count;
    }
};

// Holds for GL_3D_COLOR_TEXTURE in an RGBA context. Another feedback type would change this stride
// and the offset 7 in readVertex.
constexpr int kFloatsPerVertex = 3 + 4 + 4;  // window xyz, RGBA, texture strq

// Undoes the viewport and the default depth range: in a window of 64, x = 32 gives 2 * 32 / 64 - 1
// = 0, and a depth of 0.5 gives 0. The four colour values at 3 to 6 are skipped.
FeedbackVertex readVertex(const GLfloat* values) {
    FeedbackVertex vertex;
    vertex.position[0] = 2 * values[0] / kWindowSize - 1;
    vertex.position[1] = 2 * values[1] / kWindowSize - 1;
    vertex.position[2] = 2 * values[2] - 1;
    for (int i = 0; i < 4; ++i)
        vertex.texture[i] = values[7 + i];
    return vertex;
}

// Runs draw with OpenGL in feedback mode, where transformed primitives go to a buffer instead of
// the window, then parses that buffer. Clipping still applies, so a shape outside the view volume
// would lose or change polygons.
Feedback captureFeedback(const std::function<void()>& draw) {
    // Static, so the million floats are allocated once. The largest case, the capped cylinder at
    // High, has 1024 side quads and two discs of 32 triangles and 992 quads. At 46 floats a quad
    // and 35 a triangle that is about 140,000 floats.
    static std::vector<GLfloat> buffer(1 << 20);
    // OpenGL refuses a new feedback buffer while feedback mode is active, so this has to come
    // before the mode switch.
    glFeedbackBuffer(GLsizei(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    // Leaving feedback mode returns the number of floats written, or a negative number if the
    // buffer was too small.
    GLint size = glRenderMode(GL_RENDER);

    Feedback feedback;
    feedback.overflowed = size < 0;
    // A negative size skips the loop. The index is moved on inside the body, because each kind of
    // token has its own length.
    for (GLint i = 0; i < size;) {
        GLint token = GLint(buffer[i++]);
        int vertices = 0;
        switch (token) {
        // Followed by a vertex count and that many vertices. The inner loop moves i past them, and
        // continue skips the shared step at the bottom.
        case GL_POLYGON_TOKEN: {
            int count = int(buffer[i++]);
            FeedbackPolygon polygon;
            for (int k = 0; k < count; ++k, i += kFloatsPerVertex)
                polygon.push_back(readVertex(&buffer[i]));
            feedback.polygons.push_back(polygon);
            continue;
        }
        case GL_LINE_TOKEN:
        case GL_LINE_RESET_TOKEN:
            vertices = 2;
            break;
        // Carries one marker value and draws nothing, so it is stepped over without being counted.
        case GL_PASS_THROUGH_TOKEN:
            ++i;
            continue;
        // Points, bitmaps and pixel rectangles each carry a single vertex.
        default:
            vertices = 1;
            break;
        }
        ++feedback.otherTokens;
        i += vertices * kFloatsPerVertex;
    }
    return feedback;
}

// Triangles GLU makes of a textured sphere or cylinder side (n stacks of n quads)
// and of a full disc (a centre fan of n triangles and n - 1 rings of n quads).
int quadricSide(int n) { return 2 * n * n; }
// At Poor, n = 8 gives 8 + 2 * 8 * 7 = 120 triangles.
int disc(int n) { return n + 2 * n * (n - 1); }

// The shapes, sized to lie inside the unit sphere so that nothing is clipped.
struct Shape {
    const char* name;
    std::function<void()> draw;
    // Expected triangle count. It is handed both subdivision numbers of a quality, and each shape
    // uses the one that applies to it, or neither.
    std::function<int(int slices, int fan)> triangles;
    bool exported;          // has a ray scene form
    bool generatesTexture;  // drawn through textured GLU quadrics
    // Compared with the drawn vertices under identity matrices, so they are in object units.
    float low[3], high[3];  // bounds in the shape's own frame
};

// Built on the first call and shared by the tests. The cylinder of no radius still counts its side
// triangles, as feedback reports polygons without area too. A new shape must stay within distance
// 1 of the origin, since some tests rotate it.
const std::vector<Shape>& shapes() {
    // clang-format off
    static const std::vector<Shape> list = {
        {"sphere", [] { primSphere(0.5); },
         [](int n, int) { return quadricSide(n); },
         true, true, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"cylinder", [] { primCylinder(0.6, 0.4, 0.3); },
         [](int n, int) { return quadricSide(n) + 2 * disc(n); },
         true, true, {-0.4f, -0.4f, 0.0f}, {0.4f, 0.4f, 0.6f}},
        {"pointed cylinder", [] { primCylinder(0.6, 0.4, 0.0); },
         [](int n, int) { return quadricSide(n) + disc(n); },
         true, true, {-0.4f, -0.4f, 0.0f}, {0.4f, 0.4f, 0.6f}},
        {"cylinder pointed at the bottom", [] { primCylinder(0.6, 0.0, 0.3); },
         [](int n, int) { return quadricSide(n) + disc(n); },
         true, true, {-0.3f, -0.3f, 0.0f}, {0.3f, 0.3f, 0.6f}},
        {"cylinder of no radius", [] { primCylinder(0.6, 0.0, 0.0); },
         [](int n, int) { return quadricSide(n); },
         true, true, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.6f}},
        {"box", [] { primBox(0.5, 0.4, 0.3); },
         [](int, int) { return 12; },
         true, false, {0.0f, 0.0f, 0.0f}, {0.5f, 0.4f, 0.3f}},
        {"triangle", [] { primTriangle(0, 0, 0, 0.5, 0, 0.1, -0.2, 0.4, 0.3); },
         [](int, int) { return 1; },
         true, false, {-0.2f, 0.0f, 0.0f}, {0.5f, 0.4f, 0.3f}},
        {"open cone", [] { primOpenCone(0.6, 0.4); },
         [](int, int fan) { return fan; },
         false, false, {-0.4f, -0.4f, 0.0f}, {0.4f, 0.4f, 0.6f}},
    };
    // clang-format on
    return list;
}

// One shown GL window for the suite; identity projection, settings put back after each test.
class PrimitivesTest : public ::testing::Test {
protected:
    // One window serves all tests of the suite, so OpenGL state a test changes carries over to the
    // next unless it is put back.
    static void SetUpTestSuite() {
        window = std::make_unique<TestGlWindow>(kWindowSize, kWindowSize);
    }
    static void TearDownTestSuite() { window.reset(); }

    // Resets the viewport and both matrices, which undoes the oblique view a previous test may
    // have left. Other state, such as the polygon mode, is not reset here.
    void SetUp() override {
        window->make_current();
        glViewport(0, 0, kWindowSize, kWindowSize);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    // The settings are one shared object, so a test's changes would otherwise reach the tests
    // after it. The error check also covers whatever the shapes did during the test.
    void TearDown() override {
        settings() = saved;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    static DrawSettings& settings() { return DrawSettings::instance(); }

    // An oblique view, so that no face of the box is seen edge-on.
    static void obliqueModelView() {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // glRotated scales the axis to unit length itself. A pure rotation keeps distances, so the
        // shapes stay inside the view volume.
        glRotated(37, 0.3, 0.8, 0.5);
    }

    static std::unique_ptr<TestGlWindow> window;
    // Copied when the fixture object is built, before the test body can change anything; TearDown
    // writes it back.
    DrawSettings saved = DrawSettings::instance();
};

std::unique_ptr<TestGlWindow> PrimitivesTest::window;

// At High a sphere must give 2 * 32 * 32 = 2048 triangles; at Poor a capped cylinder gives 128 + 2
// * 120 = 368 and the open cone 25.
TEST_F(PrimitivesTest, TessellationFollowsTheQuality) {
    struct QualityCase {
        RenderQuality quality;
        int slices, fan;
    };
    const QualityCase qualities[] = {{RenderQuality::High, 32, 200},
                                     {RenderQuality::Medium, 20, 100},
                                     {RenderQuality::Low, 12, 50},
                                     {RenderQuality::Poor, 8, 25}};
    obliqueModelView();
    // Wireframe is left out because its feedback holds lines, not polygons to count.
    for (DrawMode mode : {DrawMode::Normal, DrawMode::FlatShaded}) {
        settings().drawMode = mode;
        for (const QualityCase& q : qualities) {
            settings().quality = q.quality;
            for (const Shape& shape : shapes()) {
                SCOPED_TRACE(testing::Message() << shape.name << " at quality " << int(q.quality)
                                                << " in mode " << int(mode));
                Feedback feedback = captureFeedback(shape.draw);
                // Stops here on overflow, since the counts below would then be those of an empty
                // list.
                ASSERT_FALSE(feedback.overflowed);
                EXPECT_EQ(feedback.otherTokens, 0);
                EXPECT_EQ(feedback.triangles(), shape.triangles(q.slices, q.fan));
            }
        }
    }
}

TEST_F(PrimitivesTest, ShapesApplyTheDrawModeAndKeepMatrices) {
    struct ModeCase {
        DrawMode mode;
        GLint polygonMode, shadeModel;
    };
    const ModeCase modes[] = {{DrawMode::Normal, GL_FILL, GL_SMOOTH},
                              {DrawMode::Wireframe, GL_LINE, GL_FLAT},
                              {DrawMode::FlatShaded, GL_FILL, GL_FLAT}};
    settings().quality = RenderQuality::Poor;
    for (const ModeCase& m : modes) {
        settings().drawMode = m.mode;
        for (const Shape& shape : shapes()) {
            // Each shape is called with either matrix current, to show that it restores the
            // caller's matrix mode as well as both matrices.
            for (GLenum matrixMode : {GL_MODELVIEW, GL_PROJECTION}) {
                SCOPED_TRACE(testing::Message()
                             << shape.name << " in mode " << int(m.mode)
                             << (matrixMode == GL_PROJECTION ? " from projection" : ""));
                // Has to come before glMatrixMode, because it makes the model-view matrix current
                // itself.
                obliqueModelView();
                glMatrixMode(matrixMode);
                // Starts from states that differ from the expected ones: GL_POINT belongs to no
                // draw mode, and the shade model is the opposite of the one wanted. A shape that
                // sets neither cannot pass on leftovers.
                glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
                glShadeModel(m.shadeModel == GL_FLAT ? GL_SMOOTH : GL_FLAT);
                GLfloat modelViewBefore[16], projectionBefore[16];
                glGetFloatv(GL_MODELVIEW_MATRIX, modelViewBefore);
                glGetFloatv(GL_PROJECTION_MATRIX, projectionBefore);

                shape.draw();

                // The polygon mode query writes two values, front and back.
                GLint polygonMode[2], shadeModel, matrixModeAfter;
                glGetIntegerv(GL_POLYGON_MODE, polygonMode);
                glGetIntegerv(GL_SHADE_MODEL, &shadeModel);
                glGetIntegerv(GL_MATRIX_MODE, &matrixModeAfter);
                EXPECT_EQ(polygonMode[0], m.polygonMode);
                EXPECT_EQ(polygonMode[1], m.polygonMode);
                EXPECT_EQ(shadeModel, m.shadeModel);
                EXPECT_EQ(matrixModeAfter, GLint(matrixMode));
                GLfloat modelView[16], projection[16];
                glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
                glGetFloatv(GL_PROJECTION_MATRIX, projection);
                // Exact equality holds when the matrix is saved and restored; undoing a transform
                // with its inverse could leave rounding errors.
                for (int i = 0; i < 16; ++i) {
                    EXPECT_EQ(modelView[i], modelViewBefore[i]) << "model-view " << i;
                    EXPECT_EQ(projection[i], projectionBefore[i]) << "projection " << i;
                }
            }
        }
    }
}

// Scaling or moving the projection instead of the model-view would change what is drawn.
TEST_F(PrimitivesTest, ShapesDrawIntoTheModelViewFrameWhateverTheMatrixMode) {
    settings().quality = RenderQuality::Poor;
    for (const Shape& shape : shapes()) {
        SCOPED_TRACE(shape.name);
        obliqueModelView();
        Feedback fromModelView = captureFeedback(shape.draw);
        // Changes just the current matrix mode. The oblique model-view stays loaded, so both
        // captures should show the same picture.
        glMatrixMode(GL_PROJECTION);
        Feedback fromProjection = captureFeedback(shape.draw);
        glMatrixMode(GL_MODELVIEW);

        // The sizes are asserted first because the loops index both captures with the same
        // numbers.
        ASSERT_EQ(fromProjection.polygons.size(), fromModelView.polygons.size());
        for (size_t p = 0; p < fromModelView.polygons.size(); ++p) {
            ASSERT_EQ(fromProjection.polygons[p].size(), fromModelView.polygons[p].size());
            for (size_t v = 0; v < fromModelView.polygons[p].size(); ++v)
                for (int k = 0; k < 3; ++k)
                    ASSERT_FLOAT_EQ(fromProjection.polygons[p][v].position[k],
                                    fromModelView.polygons[p][v].position[k]);
        }
    }
}

// The normal is (second - first) x (third - first), length kept. In the third case the edges are
// (3, 4, 0) and (0, 0, 2), which gives (8, -6, 0). Swapping two corners flips the sign, and
// corners on one line give zero.
TEST_F(PrimitivesTest, TriangleNormalIsTheUnnormalisedCrossProduct) {
    struct NormalCase {
        double corners[9];
        GLfloat normal[3];
    };
    const NormalCase cases[] = {
        {{0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 1}},
        {{0, 0, 0, 0, 1, 0, 1, 0, 0}, {0, 0, -1}},
        {{1, 2, 3, 4, 6, 3, 1, 2, 5}, {8, -6, 0}},
        {{0.5, -1, 2, 0.5, 3, 2, 0.5, -1, -4}, {-24, 0, 0}},
        {{0, 0, 0, 1, 1, 1, 2, 2, 2}, {0, 0, 0}},   // collinear
        {{1, 2, 3, 1, 2, 3, 4, -1, 0}, {0, 0, 0}},  // two corners on one point
    };
    for (const NormalCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.normal[0] << ", " << c.normal[1] << ", " << c.normal[2]);
        // A value no case expects, so the zero normals of the degenerate triangles must really
        // have been set by the call.
        glNormal3f(7, 7, 7);
        const double* p = c.corners;
        primTriangle(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]);
        GLfloat normal[3];
        // Reads the normal left current after drawing, so no feedback is needed here.
        glGetFloatv(GL_CURRENT_NORMAL, normal);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(normal[i], c.normal[i]) << "component " << i;
    }
}

// Runs under the identity matrices from SetUp, so the feedback positions are the shape's own
// coordinates.
TEST_F(PrimitivesTest, ShapesHaveTheirSizeAndPlace) {
    settings().quality = RenderQuality::Poor;
    for (const Shape& shape : shapes()) {
        SCOPED_TRACE(shape.name);
        Feedback feedback = captureFeedback(shape.draw);
        ASSERT_FALSE(feedback.polygons.empty());
        // Starts beyond any possible coordinate, so the first vertex replaces both ends.
        float low[3] = {1e9f, 1e9f, 1e9f}, high[3] = {-1e9f, -1e9f, -1e9f};
        for (const FeedbackPolygon& polygon : feedback.polygons)
            for (const FeedbackVertex& v : polygon)
                for (int k = 0; k < 3; ++k) {
                    low[k] = std::min(low[k], v.position[k]);
                    high[k] = std::max(high[k], v.position[k]);
                }
        // The open cone's 25 rim points miss its widest extent by up to 0.4 (1 - cos(pi/25)).
        for (int k = 0; k < 3; ++k) {
            // For the open cone that miss comes to about 0.0032, just inside the tolerance. A
            // coarser fan or a wider cone would need a larger one.
            EXPECT_NEAR(low[k], shape.low[k], 4e-3) << "axis " << k;
            EXPECT_NEAR(high[k], shape.high[k], 4e-3) << "axis " << k;
        }
    }
}

// Texture generation in normal-map mode hands each vertex's eye-space normal
// (not normalised) out as its texture coordinate, which feedback reports.
Feedback captureWithNormals(const std::function<void()>& draw) {
    // A texture is bound for the capture so that texturing is really on. With a single texel,
    // level 0 is the whole mipmap chain, so the texture is complete under the default filter.
    GLuint texture;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const GLubyte white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glEnable(GL_TEXTURE_2D);
    // With normalising on, every normal would come out with length 1 and the callers could not
    // check lengths such as 7 or 0.24.
    glDisable(GL_NORMALIZE);
    for (GLenum coordinate : {GL_S, GL_T, GL_R})
        glTexGeni(coordinate, GL_TEXTURE_GEN_MODE, GL_NORMAL_MAP);
    for (GLenum generate : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R})
        glEnable(generate);

    Feedback feedback = captureFeedback(draw);

    // Left on, generation would replace the texture coordinates that later tests read back from
    // the shapes.
    for (GLenum generate : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R})
        glDisable(generate);
    glDisable(GL_TEXTURE_2D);
    glDeleteTextures(1, &texture);
    return feedback;
}

// Tries the four combinations of open and closed ends. An end with radius above zero gets one
// disc, which is 120 triangles at Poor, and an end of radius zero gets none.
TEST_F(PrimitivesTest, CylinderCapsCloseTheEndsWithRadiusAboveZero) {
    struct CapCase {
        double bottomRadius, topRadius;
    };
    const double height = 0.6;
    // Must match the slice count of the Poor quality set below.
    const int slices = 8;
    settings().quality = RenderQuality::Poor;
    for (CapCase c : {CapCase{0.4, 0.3}, CapCase{0.4, 0.0}, CapCase{0.0, 0.3}, CapCase{0.0, 0.0}}) {
        SCOPED_TRACE(testing::Message() << "radii " << c.bottomRadius << ", " << c.topRadius);
        // The model-view matrix is identity here, so the eye-space normals are the cylinder's own.
        Feedback feedback =
            captureWithNormals([&] { primCylinder(height, c.bottomRadius, c.topRadius); });

        // Per end: triangles lying in its plane, their widest point, their normals.
        struct End {
            // The cap normals must point away from the solid: down at the bottom, up at the top.
            double z, radius, normalZ;
            int triangles = 0;
            double widest = 0;
        } ends[2] = {{0.0, c.bottomRadius, -1.0}, {height, c.topRadius, 1.0}};
        for (End& end : ends) {
            for (const FeedbackPolygon& polygon : feedback.polygons) {
                // A polygon belongs to a cap if all its vertices lie in the end's plane. Side
                // quads span a stack of 0.6 / 8 = 0.075 in height, far more than the tolerance, so
                // they drop out.
                bool inPlane = true;
                for (const FeedbackVertex& v : polygon)
                    inPlane = inPlane && std::fabs(v.position[2] - end.z) < 1e-3;
                if (!inPlane)
                    continue;
                end.triangles += int(polygon.size()) - 2;
                for (const FeedbackVertex& v : polygon) {
                    end.widest = std::max(end.widest,
                                          std::hypot(double(v.position[0]), double(v.position[1])));
                    EXPECT_NEAR(v.texture[0], 0, 1e-5);
                    EXPECT_NEAR(v.texture[1], 0, 1e-5);
                    EXPECT_NEAR(v.texture[2], end.normalZ, 1e-5);
                }
            }
            EXPECT_EQ(end.triangles, end.radius > 0 ? disc(slices) : 0) << "end at z = " << end.z;
            // Disc vertices lie on the circle itself, so the widest one reaches the full radius
            // however few slices there are. Without a cap, widest stays 0, which is the radius
            // then.
            EXPECT_NEAR(end.widest, end.radius, 1e-3) << "end at z = " << end.z;
        }
    }
}

TEST_F(PrimitivesTest, OpenConeNormalsPointOutwardAndTowardTheApexSide) {
    const double height = 0.6, radius = 0.4;
    settings().quality = RenderQuality::Poor;
    // A marker for the apex, recognisable in the capture because no rim normal has this value.
    glNormal3f(0, 0, 7);
    Feedback feedback = captureWithNormals([&] { primOpenCone(height, radius); });

    ASSERT_EQ(feedback.polygons.size(), 25u);
    int rimVertices = 0;
    for (size_t p = 0; p < feedback.polygons.size(); ++p) {
        for (const FeedbackVertex& v : feedback.polygons[p]) {
            const float* x = v.position;
            const float* n = v.texture;
            SCOPED_TRACE(testing::Message() << "polygon " << p << " vertex at " << x[0] << ", "
                                            << x[1] << ", " << x[2]);
            if (std::fabs(x[2]) < 1e-3f) {  // the apex keeps the normal current before the call
                EXPECT_NEAR(n[0], 0, 1e-6);
                EXPECT_NEAR(n[1], 0, 1e-6);
                EXPECT_NEAR(n[2], 7, 1e-6);
                continue;
            }
            ++rimVertices;
            ASSERT_NEAR(x[2], height, 1e-3);
            // The first polygon's vertex at (0.4, 0, 0.6) has its own expected normal, (0, -0.24,
            // 0), which the outward test below would reject. The closing triangle returns to the
            // same point with an ordinary normal, hence the test for p == 0.
            bool firstRimVertex = p == 0 && x[0] > radius - 1e-3 && std::fabs(x[1]) < 1e-3;
            if (firstRimVertex) {
                EXPECT_NEAR(n[0], 0, 1e-6);
                EXPECT_NEAR(n[1], -height * radius, 1e-6);
                EXPECT_NEAR(n[2], 0, 1e-6);
                continue;
            }
            // Outward from the axis, toward -z, and in the plane of the side.
            EXPECT_GT(n[0] * x[0] + n[1] * x[1], 0);
            EXPECT_LT(n[2], 0);
            // The apex is at the origin, so a vertex's position is also the direction of the side
            // line through it. Dividing by both lengths gives the cosine of the angle with the
            // normal, which must be near 0; the normals are not unit length, so the raw product
            // would not do.
            double along = n[0] * x[0] + n[1] * x[1] + n[2] * x[2];
            double lengths = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) *
                             std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
            EXPECT_LT(std::fabs(along) / lengths, 1e-3);
        }
    }
    // Each of the 25 triangles has two rim vertices; this also shows that the loop did not skip
    // any as apex points.
    EXPECT_EQ(rimVertices, 2 * 25);
}

TEST_F(PrimitivesTest, OnlyTheQuadricsGenerateTextureCoordinates) {
    settings().quality = RenderQuality::Poor;
    obliqueModelView();
    for (const Shape& shape : shapes()) {
        SCOPED_TRACE(shape.name);
        // Set again for each shape, because a quadric changes the current coordinate. Shapes that
        // generate none must pass these values on, and 0.25 and 0.5 are exact in binary, so they
        // can be compared without a tolerance.
        glTexCoord4f(0.25f, 0.5f, 0.0f, 1.0f);
        Feedback feedback = captureFeedback(shape.draw);
        ASSERT_FALSE(feedback.polygons.empty());
        float lowest[2] = {1e9f, 1e9f}, highest[2] = {-1e9f, -1e9f};
        for (const FeedbackPolygon& polygon : feedback.polygons)
            for (const FeedbackVertex& v : polygon)
                for (int k = 0; k < 2; ++k) {
                    lowest[k] = std::min(lowest[k], v.texture[k]);
                    highest[k] = std::max(highest[k], v.texture[k]);
                }
        if (shape.generatesTexture) {
            // Quadric coordinates run across most of 0 to 1 over the surface; a spread above 0.5
            // shows that they vary without fixing the exact layout.
            EXPECT_GT(highest[0] - lowest[0], 0.5f) << "s";
            EXPECT_GT(highest[1] - lowest[1], 0.5f) << "t";
        } else {
            EXPECT_EQ(lowest[0], 0.25f);
            EXPECT_EQ(highest[0], 0.25f);
            EXPECT_EQ(lowest[1], 0.5f);
            EXPECT_EQ(highest[1], 0.5f);
        }
    }
}

TEST_F(PrimitivesTest, DuringAnExportOnlyTheOpenConeDraws) {
    // A temporary file that disappears when it is closed.
    FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    // A stream that is set marks an export as running: shapes with a ray scene form write to it
    // instead of drawing.
    settings().rayStream = stream;
    settings().quality = RenderQuality::Poor;
    obliqueModelView();
    for (DrawMode mode : {DrawMode::Normal, DrawMode::Wireframe}) {
        settings().drawMode = mode;
        for (const Shape& shape : shapes()) {
            SCOPED_TRACE(testing::Message() << shape.name << " in mode " << int(mode));
            // Matches neither draw mode tested, so the check below shows that the shape applied
            // its own.
            glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
            // The position counts buffered output too, so comparing before and after needs no
            // flush.
            long before = std::ftell(stream);
            Feedback feedback = captureFeedback(shape.draw);
            long after = std::ftell(stream);

            // The draw mode is applied even when nothing is drawn.
            GLint polygonMode[2];
            glGetIntegerv(GL_POLYGON_MODE, polygonMode);
            EXPECT_EQ(polygonMode[0], mode == DrawMode::Wireframe ? GL_LINE : GL_FILL);
            if (shape.exported) {
                EXPECT_TRUE(feedback.polygons.empty());
                EXPECT_EQ(feedback.otherTokens, 0);
                EXPECT_GT(after, before) << "no ray scene entry written";
            } else {
                // In wireframe the cone's triangles arrive as line tokens; when filled they are
                // the 25 fan triangles of Poor.
                if (mode == DrawMode::Wireframe)
                    EXPECT_GT(feedback.otherTokens, 0);
                else
                    EXPECT_EQ(feedback.triangles(), 25);
                EXPECT_EQ(after, before) << "the open cone has no ray scene form";
            }
        }
    }
    // Cleared before the file is closed, so that the shared settings do not hold a closed stream.
    settings().rayStream = nullptr;
    std::fclose(stream);
}

} // namespace
