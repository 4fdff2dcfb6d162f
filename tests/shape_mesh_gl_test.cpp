// The shapes' meshes against what the primitives really hand to OpenGL: the
// test program defines the immediate-mode calls itself (exported, so GLU's
// calls come here too), notes every vertex with its current normal, texture
// coordinate and model-view matrix, and passes the call on to OpenGL. Needs an
// X display.
#include "draw/draw_settings.h"
#include "draw/primitives.h"
#include "draw/shape_mesh.h"

#include "support/gl_window.h"

#include <GL/gl.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Checks mesh builders against live drawing by standing between the primitives and OpenGL. The
// normal and texture-coordinate calls set a noted current state, glBegin opens a batch and keeps
// its model-view matrix, and the vertex calls turn point and noted normal into eye space and
// append them to that batch. seenDrawing switches the noting on around one drawing and hands back
// the batches, which expectSameBatches compares in order with the builder's. Because the calls are
// passed on, a GL context must be current before anything is drawn.
struct SeenVertex {
    double position[3];  // eye space
    double normal[3];    // eye space, unit length
    double texCoord[2];
};

struct SeenBatch {
    GLenum mode;
    std::vector<SeenVertex> vertices;
};

// State shared by the interposed calls and seenDrawing. Normals and texture coordinates are noted
// even while on is false; batches and vertices are not.
struct Watch {
    bool on = false;
    std::vector<SeenBatch> batches;
    // The same start value as OpenGL's own current normal. seenDrawing does not reset it, so a
    // normal left by one drawing carries into the next, as it does in OpenGL.
    double normal[3] = {0, 0, 1};
    double texCoord[2] = {0, 0};
    GLdouble modelView[16] = {};  // read at glBegin: no query may stand inside a batch
};

Watch& watch() {
    static Watch instance;
    return instance;
}

// A plain call by name would come back to the definitions below and recurse; RTLD_NEXT searches
// the objects after this one. The cast is unchecked, so Function must match the real signature.
// Callers keep the result in a static, so each looks it up once.
template <typename Function> Function realGl(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

void noteNormal(double x, double y, double z) {
    watch().normal[0] = x;
    watch().normal[1] = y;
    watch().normal[2] = z;
}

void noteVertex(double x, double y, double z) {
    Watch& w = watch();
    if (!w.on || w.batches.empty())
        return;
    const GLdouble* m = w.modelView;
    SeenVertex v;
    // The matrix is column-major, so m[12] to m[14] hold the translation: with only a shift of 2
    // along z, m[14] is 2 and the point (1, 0, 0) lands at (1, 0, 2).
    for (int r = 0; r < 3; ++r)
        v.position[r] = m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r];
    // The inverse transpose of the rotation-and-scale part, by cofactors.
    const double a[3][3] = {{m[0], m[4], m[8]}, {m[1], m[5], m[9]}, {m[2], m[6], m[10]}};
    // Cyclic indices give each cofactor its sign without a separate factor. For a scale of (2, 1,
    // 1) the diagonal becomes 1, 2, 2, so the normal (1, 1, 0) turns into (1, 2, 0) before
    // normalising, the same direction the inverse transpose gives.
    double c[3][3];
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            c[r][k] = a[(r + 1) % 3][(k + 1) % 3] * a[(r + 2) % 3][(k + 2) % 3] -
                      a[(r + 1) % 3][(k + 2) % 3] * a[(r + 2) % 3][(k + 1) % 3];
    // Only the sign is used: the cofactors are det times the inverse transpose, so under a
    // mirroring matrix they point the opposite way until negated.
    const double det = a[0][0] * c[0][0] + a[0][1] * c[0][1] + a[0][2] * c[0][2];
    double size = 0;
    for (int r = 0; r < 3; ++r) {
        v.normal[r] = (det < 0 ? -1 : 1) *
                      (c[r][0] * w.normal[0] + c[r][1] * w.normal[1] + c[r][2] * w.normal[2]);
        size += v.normal[r] * v.normal[r];
    }
    // A normal of zero length stays zero instead of becoming NaN; expectSameBatches treats the
    // mesh's normals the same way.
    for (double& n : v.normal)
        n = size > 0 ? n / std::sqrt(size) : 0;
    v.texCoord[0] = w.texCoord[0];
    v.texCoord[1] = w.texCoord[1];
    w.batches.back().vertices.push_back(v);
}

} // namespace

// The calls the primitives and GLU's quadrics draw with.
extern "C" {
void glBegin(GLenum mode) {
    static auto real = realGl<void (*)(GLenum)>("glBegin");
    // Reading the matrix once is enough, since OpenGL allows no matrix change before glEnd. The
    // batch is opened even if no vertex follows, so an empty one still counts in the comparison.
    if (watch().on) {
        glGetDoublev(GL_MODELVIEW_MATRIX, watch().modelView);
        watch().batches.push_back({mode, {}});
    }
    real(mode);
}
void glNormal3f(GLfloat x, GLfloat y, GLfloat z) {
    static auto real = realGl<void (*)(GLfloat, GLfloat, GLfloat)>("glNormal3f");
    noteNormal(x, y, z);
    real(x, y, z);
}
void glNormal3d(GLdouble x, GLdouble y, GLdouble z) {
    static auto real = realGl<void (*)(GLdouble, GLdouble, GLdouble)>("glNormal3d");
    noteNormal(x, y, z);
    real(x, y, z);
}
void glNormal3dv(const GLdouble* v) {
    static auto real = realGl<void (*)(const GLdouble*)>("glNormal3dv");
    noteNormal(v[0], v[1], v[2]);
    real(v);
}
void glTexCoord2f(GLfloat s, GLfloat t) {
    static auto real = realGl<void (*)(GLfloat, GLfloat)>("glTexCoord2f");
    watch().texCoord[0] = s;
    watch().texCoord[1] = t;
    real(s, t);
}
void glVertex3f(GLfloat x, GLfloat y, GLfloat z) {
    static auto real = realGl<void (*)(GLfloat, GLfloat, GLfloat)>("glVertex3f");
    noteVertex(x, y, z);
    real(x, y, z);
}
void glVertex3d(GLdouble x, GLdouble y, GLdouble z) {
    static auto real = realGl<void (*)(GLdouble, GLdouble, GLdouble)>("glVertex3d");
    noteVertex(x, y, z);
    real(x, y, z);
}
void glVertex3dv(const GLdouble* v) {
    static auto real = realGl<void (*)(const GLdouble*)>("glVertex3dv");
    noteVertex(v[0], v[1], v[2]);
    real(v);
}
}

namespace {

// Returns a copy, because the next call clears the shared list.
std::vector<SeenBatch> seenDrawing(const std::function<void()>& draw) {
    Watch& w = watch();
    w.batches.clear();
    // Keeps a drawing that sets no texture coordinates from being noted with those of the one
    // before. Only the noted copy is reset, not OpenGL's.
    w.texCoord[0] = w.texCoord[1] = 0;
    w.on = true;
    draw();
    w.on = false;
    return w.batches;
}

GLenum glModeOf(BatchMode mode) {
    switch (mode) {
    case BatchMode::Triangles: return GL_TRIANGLES;
    case BatchMode::TriangleFan: return GL_TRIANGLE_FAN;
    case BatchMode::QuadStrip: return GL_QUAD_STRIP;
    case BatchMode::Quads: return GL_QUADS;
    }
    // No case above gives GL_POINTS, so a mode outside the switch cannot pass for one of the four
    // batch kinds.
    return GL_POINTS;
}

// The mesh's batches vertex by vertex against what OpenGL was handed.
void expectSameBatches(const ShapeBatches& mine, const std::vector<SeenBatch>& seen,
                       bool textured) {
    // A failed ASSERT leaves only this function, so the calling test goes on with its next shape.
    // The counts must agree before both lists are indexed together.
    ASSERT_EQ(mine.size(), seen.size());
    for (size_t b = 0; b < mine.size(); ++b) {
        SCOPED_TRACE(testing::Message() << "batch " << b);
        EXPECT_EQ(glModeOf(mine[b].mode), seen[b].mode);
        ASSERT_EQ(mine[b].vertices.size(), seen[b].vertices.size());
        for (size_t i = 0; i < seen[b].vertices.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "vertex " << i);
            const MeshVertex& m = mine[b].vertices[i];
            const SeenVertex& s = seen[b].vertices[i];
            // The mesh's normals are compared by direction, so they are brought to unit length
            // here first.
            double size = 0;
            for (float n : m.normal)
                size += double(n) * n;
            size = std::sqrt(size);
            // Floats between 8 and 16 lie about 1e-6 apart, so a position on the rug's rim at 15
            // needs a wider tolerance than a unit normal.
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(m.position[k], s.position[k], 2e-6);
                EXPECT_NEAR(size > 0 ? m.normal[k] / size : 0, s.normal[k], 1e-6);
            }
            for (int k = 0; textured && k < 2; ++k)
                EXPECT_NEAR(m.texCoord[k], s.texCoord[k], 1e-6);
        }
    }
}

class ShapeMeshTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { window = std::make_unique<TestGlWindow>(32, 32); }
    static void TearDownTestSuite() { window.reset(); }
    // With the identity loaded, eye space equals the shape's own space, so noted positions can be
    // compared directly with the mesh's.
    void SetUp() override {
        window->make_current();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    void TearDown() override { DrawSettings::instance().quality = savedQuality; }

    static std::unique_ptr<TestGlWindow> window;
    // Read when the fixture object is built, before the test body changes the quality, so TearDown
    // can restore it for the next test.
    RenderQuality savedQuality = DrawSettings::instance().quality;
};

std::unique_ptr<TestGlWindow> ShapeMeshTest::window;

const RenderQuality kQualities[] = {RenderQuality::High, RenderQuality::Medium, RenderQuality::Low,
                                    RenderQuality::Poor};

TEST_F(ShapeMeshTest, QuadricsAreGluVertexForVertex) {
    struct Case {
        const char* name;
        std::function<void()> draw;
        // Takes the slice count as an argument because it depends on the quality, which is set
        // only inside the loop below.
        std::function<ShapeBatches(int n)> mesh;
    };
    // The lamp's and room's sizes, a pointed cone both ways and one of no radius.
    const Case cases[] = {
        {"bulb", [] { primSphere(0.4); }, [](int n) { return sphereBatches(0.4, n); }},
        {"big sphere", [] { primSphere(7.5); }, [](int n) { return sphereBatches(7.5, n); }},
        {"rug", [] { primCylinder(0.1, 15, 15); },
         [](int n) { return cylinderBatches(0.1, 15, 15, n); }},
        {"neck", [] { primCylinder(0.3, 0.3, 0.05); },
         [](int n) { return cylinderBatches(0.3, 0.3, 0.05, n); }},
        {"socket", [] { primCylinder(0.51, 0.15, 0.2); },
         [](int n) { return cylinderBatches(0.51, 0.15, 0.2, n); }},
        {"pointed up", [] { primCylinder(0.6, 0.4, 0); },
         [](int n) { return cylinderBatches(0.6, 0.4, 0, n); }},
        {"pointed down", [] { primCylinder(0.6, 0, 0.3); },
         [](int n) { return cylinderBatches(0.6, 0, 0.3, n); }},
        {"no radius", [] { primCylinder(0.6, 0, 0); },
         [](int n) { return cylinderBatches(0.6, 0, 0, n); }},
    };
    for (RenderQuality quality : kQualities) {
        DrawSettings::instance().quality = quality;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " at quality " << int(quality));
            expectSameBatches(c.mesh(quadricSlicesForQuality()), seenDrawing(c.draw), true);
        }
    }
}

TEST_F(ShapeMeshTest, ImmediateShapesAreThePrimitivesVertexForVertex) {
    const double plate[9] = {0.24, 0.12, 0, -0.24, 0.12, 0, 0.12, 0.12, 0.24};
    // All three corners lie on one line, so the edges' cross product is zero and the face has no
    // direction to take a normal from.
    const double line[9] = {0, 0, 0, 1, 1, 1, 2, 2, 2};
    struct Case {
        const char* name;
        std::function<void()> draw;
        // Needs no slice count: only the shade depends on the quality, and its lambda asks for the
        // divisions when it runs, after the quality is set.
        std::function<ShapeBatches()> mesh;
    };
    const Case cases[] = {
        {"bar", [] { primBox(0.1, 0.1, 2.2); }, [] { return boxBatches(0.1, 0.1, 2.2); }},
        {"mirrored box", [] { primBox(-0.5, 0.4, 0.3); },
         [] { return boxBatches(-0.5, 0.4, 0.3); }},
        {"joint plate",
         [&] { primTriangle(plate[0], plate[1], plate[2], plate[3], plate[4], plate[5], plate[6],
                            plate[7], plate[8]); },
         [&] { return triangleBatches(plate); }},
        {"collinear triangle",
         [&] { primTriangle(line[0], line[1], line[2], line[3], line[4], line[5], line[6], line[7],
                            line[8]); },
         [&] { return triangleBatches(line); }},
        // The shade, after its back cylinder as the lamp draws them.
        {"shade",
         [] {
             primCylinder(0.43125, 0.4, 0.4);
             // Drops the cylinder's batches but not the noted normal, so a cone vertex sent before
             // the cone's first normal is noted with the one the cylinder left.
             watch().batches.clear();
             primOpenCone(1.7, 1.2);
         },
         [] { return openConeBatches(1.7, 1.2, coneDivisionsForQuality(), kOpenConeApexNormal); }},
    };
    for (RenderQuality quality : kQualities) {
        DrawSettings::instance().quality = quality;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " at quality " << int(quality));
            expectSameBatches(c.mesh(), seenDrawing(c.draw), false);
        }
    }
}

} // namespace
