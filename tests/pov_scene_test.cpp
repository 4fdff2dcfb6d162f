// The POV-Ray scene text of small hand-made captures: strings that survive any
// folder name, the left-handed mirror of matrices and lights, each image
// declared once, shapes POV-Ray would refuse left out, and the two object lines.
#include "render/pov_scene.h"
#include "render/pov_text.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    std::copy(heightZero, heightZero + 16, base.worldFromShape);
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

} // namespace
