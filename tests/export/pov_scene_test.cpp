// The POV-Ray scene text of small hand-made captures: strings that survive any
// folder name, the left-handed mirror of matrices, lights and the camera, each
// image declared once, shapes POV-Ray would refuse left out, and the two object lines.
#include "export/pov/pov_scene.h"
#include "export/pov/pov_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

size_t occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

CapturedShape shape(CapturedKind kind, std::initializer_list<double> args, const char* group,
                    const char* part, int texture) {
    CapturedShape s;
    s.kind = kind;
    for (double a : args)
        s.args[s.argCount++] = a;
    s.group = group;
    s.part = part;
    s.texture = texture;
    for (int i = 0; i < 16; ++i)
        s.worldFromShape[i] = i % 5 == 0 ? 1 : 0;
    for (int c = 0; c < 3; ++c)
        s.material.diffuse[c] = s.material.ambient[c] = 0.5f;
    return s;
}

CapturedShape quad(const char* part) {
    CapturedShape s = shape(CapturedKind::Quad, {}, "room", part, 0);
    const double corners[4][5] = {
        {0, 0, 0, 0, 0}, {2, 0, 0, 1, 0}, {2, 2, 0, 1, 1}, {0, 2, 0, 0, 1}};
    for (const auto& c : corners)
        s.quad.push_back({{c[0], c[1], c[2]}, {0, 0, 1}, {c[3], c[4]}});
    return s;
}

TEST(PovScene, FileNamesAreQuotedWithTheirQuotesEscapedAndBackslashesSpelledOut) {
    const struct {
        const char* text;
        const char* literal;
    } cases[] = {
        {"/tmp/wood.bmp", "\"/tmp/wood.bmp\""},
        {"/tmp/Bob's \"lamp\"/wood.bmp", "\"/tmp/Bob's \\\"lamp\\\"/wood.bmp\""},
        // POV-Ray keeps a file name's backslash as it stands: chr(92) says it, even before a quote.
        {"a\\b c", "concat(\"a\", chr(92), \"b c\")"},
        {"/tmp/x\\\"/y\\", "concat(\"/tmp/x\", chr(92), \"\\\"/y\", chr(92), \"\")"},
        {"", "\"\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(povString(c.text), c.literal);
}

TEST(PovScene, OneSceneOfMirroredShapesImagesDeclaredOnceAndTheTwoObjectLines) {
    SceneCapture capture;
    capture.shapes.push_back(quad("floor"));
    capture.shapes.push_back(quad("back wall"));
    CapturedShape box = shape(CapturedKind::Box, {1, 2, 3}, "lamp", "lower arm", 0);
    box.worldFromShape[12] = 1;
    box.worldFromShape[13] = 2;
    box.worldFromShape[14] = 3;
    capture.shapes.push_back(box);
    capture.shapes.push_back(shape(CapturedKind::Cylinder, {0, 1, 1}, "lamp", "flat", -1));
    CapturedShape squashed = shape(CapturedKind::Sphere, {1}, "lamp", "squashed", -1);
    squashed.worldFromShape[5] = 0;
    capture.shapes.push_back(squashed);
    // A Height of 0 as the lamp draws it: the turned frame's y squashed to rounding noise.
    CapturedShape base = shape(CapturedKind::Cylinder, {0.05, 2.1, 2.1}, "lamp", "height 0", -1);
    const double heightZero[16] = {1, 0, 0, 0, 0, 0, -1, 0, 0, 1e-20, -4.371138769e-08, 0, 0, 0, 0, 1};
    std::copy(heightZero, heightZero + 16, base.worldFromShape.data());
    capture.shapes.push_back(base);
    CapturedLight sun;
    sun.position[0] = 3;
    sun.position[2] = -4;
    capture.lights.push_back(sun);

    std::vector<PovTexture> textures(6);
    textures[0].path = "/data/my \"wood\".bmp";
    textures[0].averageColour[0] = 0.5f;
    const std::string text = povSceneText(capture, textures);

    EXPECT_EQ(occurrences(text, "#version 3.7;"), 1u);
    EXPECT_EQ(occurrences(text, "image_map"), 1u) << text;
    EXPECT_EQ(occurrences(text, "bmp \"/data/my \\\"wood\\\".bmp\""), 1u) << text;
    EXPECT_EQ(occurrences(text, "pigment { Image_my__wood__0 "), 2u) << text;
    // The box takes one texel of its texture: its diffuse colour times the image's mean.
    EXPECT_NE(text.find("box { <0, 0, 0>, <1, 2, 3>"), std::string::npos) << text;
    EXPECT_NE(text.find("matrix <1, 0, 0, 0, 1, 0, 0, 0, -1, 1, 2, -3> }  // lower arm"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("// flat: flat or empty as drawn, left out"), std::string::npos);
    EXPECT_NE(text.find("// squashed: flat or empty as drawn, left out"), std::string::npos);
    EXPECT_NE(text.find("// height 0: flat or empty as drawn, left out"), std::string::npos) << text;
    EXPECT_NE(text.find("light_source { <600, 0, 800> color rgb <1, 1, 1> parallel"),
              std::string::npos)
        << text;
    // The lamp's one solid and the room's two quads: each union gets its two members.
    const std::string filler = "sphere { <0, 0, 0>, 0.000001 no_image";
    EXPECT_EQ(occurrences(text, filler), 1u) << text;
    const std::string ending = "object { Room }\nobject { Lamp }\n";
    EXPECT_EQ(text.compare(text.size() - ending.size(), ending.size(), ending), 0);
    EXPECT_EQ(occurrences(text, "object { Room }"), 1u);
    EXPECT_EQ(occurrences(text, "object { Lamp }"), 1u);
}

using Vec3 = std::array<double, 3>;

double dot3(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

Vec3 cross3(const Vec3& a, const Vec3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

Vec3 unit3(const Vec3& v) {
    const double length = std::sqrt(dot3(v, v));
    return {v[0] / length, v[1] / length, v[2] / length};
}

Vec3 minus3(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// gluLookAt's viewing transform, column-major.
void lookAt(const Vec3& eye, const Vec3& target, const Vec3& upHint, double* m) {
    const Vec3 f = unit3(minus3(target, eye));
    const Vec3 s = unit3(cross3(f, upHint));
    const Vec3 u = cross3(s, f);
    const double view[16] = {s[0], u[0], -f[0], 0, s[1], u[1], -f[1], 0, s[2], u[2], -f[2], 0,
                             -dot3(s, eye), -dot3(u, eye), dot3(f, eye), 1};
    std::copy(view, view + 16, m);
}

// The vector after "key <" in the text; NaN where it is missing.
Vec3 vectorAfter(const std::string& text, const std::string& key) {
    Vec3 v = {NAN, NAN, NAN};
    const size_t at = text.find(key + " <");
    if (at != std::string::npos)
        std::sscanf(text.c_str() + at + key.size(), " <%lf, %lf, %lf>", &v[0], &v[1], &v[2]);
    return v;
}

// Where a point lands in the picture, -1..1 across and up from its centre:
// through the modeler's perspective, and through POV-Ray's camera, whose
// direction is as long as makes angle the picture's width.
std::array<double, 2> glPicturePoint(const double* v, double halfHeight, double aspect,
                                     const Vec3& p) {
    const double x = v[0] * p[0] + v[4] * p[1] + v[8] * p[2] + v[12];
    const double y = v[1] * p[0] + v[5] * p[1] + v[9] * p[2] + v[13];
    const double z = v[2] * p[0] + v[6] * p[1] + v[10] * p[2] + v[14];
    return {x / -z / (halfHeight * aspect), y / -z / halfHeight};
}

std::array<double, 2> povPicturePoint(const Vec3& location, const Vec3& right, const Vec3& up,
                                      const Vec3& direction, double halfWidth, const Vec3& p) {
    const Vec3 d = minus3(p, location);
    const double depth = dot3(d, unit3(direction));
    const double across = dot3(d, unit3(right)) / depth / halfWidth;
    // The picture's height is up's share of right's length.
    const double upward =
        dot3(d, unit3(up)) / depth / halfWidth * std::sqrt(dot3(right, right) / dot3(up, up));
    return {across, upward};
}

TEST(PovScene, TheCameraIsTheViewsMirroredAndShowsEveryPointWhereTheViewDoes) {
    // Off every axis, at positive z, with a tilted up: a z left unmirrored, or
    // mirrored twice, moves the eye and turns the picture.
    const Vec3 eye = {3, 2, 5}, target = {-1, 0.5, -2};
    SceneCapture capture;
    lookAt(eye, target, {0.2, 1, 0}, capture.camera.viewFromWorld.data());
    capture.camera.yFovDegrees = 30;
    const std::string text = povSceneText(capture, {});

    const Vec3 location = vectorAfter(text, "location");
    EXPECT_NEAR(location[0], 3, 1e-9);
    EXPECT_NEAR(location[1], 2, 1e-9);
    EXPECT_NEAR(location[2], -5, 1e-9);
    const Vec3 direction = unit3(vectorAfter(text, "direction"));
    const Vec3 toTarget = unit3({target[0] - eye[0], target[1] - eye[1], eye[2] - target[2]});
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(direction[i], toTarget[i], 1e-9) << "direction " << i;

    // POV-Ray's right is up x direction in its left-handed world, times the picture's aspect.
    const double aspect = 1.5;
    Vec3 right = vectorAfter(text, "right");
    ASSERT_NE(text.find("> * Picture_Aspect\n"), std::string::npos) << text;
    right = {right[0] * aspect, right[1] * aspect, right[2] * aspect};
    const Vec3 up = vectorAfter(text, "up");
    double halfHeight = NAN;
    const size_t angle = text.find("angle 2 * degrees(atan(");
    ASSERT_NE(angle, std::string::npos) << text;
    ASSERT_EQ(std::sscanf(text.c_str() + angle, "angle 2 * degrees(atan(%lf * Picture_Aspect))",
                          &halfHeight),
              1);
    const double halfWidth = halfHeight * aspect;

    // The scene mirrors every shape's z: a world point is drawn at its mirror.
    const Vec3 points[] = {target, {0, 0, 0}, {-2, 1.5, -1}, {1, -0.5, 0.5}, {2.5, 3, -4}};
    for (const Vec3& p : points) {
        const auto view =
            glPicturePoint(capture.camera.viewFromWorld.data(), halfHeight, aspect, p);
        const auto pov =
            povPicturePoint(location, right, up, direction, halfWidth, {p[0], p[1], -p[2]});
        SCOPED_TRACE(testing::Message() << "point " << p[0] << ", " << p[1] << ", " << p[2]);
        EXPECT_NEAR(pov[0], view[0], 1e-9);
        EXPECT_NEAR(pov[1], view[1], 1e-9);
    }
    EXPECT_NEAR(halfHeight, std::tan(15 * 3.14159265358979323846 / 180), 1e-9);
}

} // namespace
