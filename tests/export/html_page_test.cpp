// The web page's text without a browser: the .glb comes back whole from its
// base64 at every length of the last group, what the page shows as text is
// escaped, the scripts stand each in its own element in order, and what cannot
// go into a page (a number that is not finite, no look-at point, a script that
// would end its element, a missing three.js file) is refused with its reason.
#include "export/html/html_page.h"
#include "export/html/three_js_files.h"

#include "support/base64_text.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

ThreeJsFiles smallThreeJs() {
    ThreeJsFiles three;
    three.library = "var THREE = {library: 1};";
    three.gltfLoader = "THREE.GLTFLoader = function () {};";
    three.orbitControls = "THREE.OrbitControls = function () {};";
    three.licence = "Copyright <three.js authors> & others";
    return three;
}

HtmlPageInput inputOf(const ThreeJsFiles& three, const std::string& glb) {
    HtmlPageInput input;
    input.title = "a <title> & more";
    input.generator = "modeler-render \"test\"";
    input.width = 6;
    input.height = 5;
    input.lookAt = {{0, 0.5, -1, 2}, {3, 1.25, 0, 0}};
    input.three = &three;
    input.writeGlb = [glb](std::ostream& out, std::string&) {
        out.write(glb.data(), std::streamsize(glb.size()));
        return true;
    };
    return input;
}

// The page as text, or the reason it was refused.
bool pageOf(const HtmlPageInput& input, std::string& page, std::string& reason) {
    TempDir dir;
    const std::string path = dir.path("page.html");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = writeHtmlPage(input, file, reason);
    std::fclose(file);
    page = readFile(path);
    return written;
}

std::string between(const std::string& text, const std::string& start, const std::string& end) {
    const size_t from = text.find(start);
    if (from == std::string::npos)
        return "<missing>";
    const size_t to = text.find(end, from + start.size());
    return text.substr(from + start.size(), to - from - start.size());
}

TEST(HtmlPage, TheGlbComesBackWholeFromItsBase64) {
    const ThreeJsFiles three = smallThreeJs();
    // Every remainder of three, and more than one block of the encoder.
    for (size_t size : {size_t(0), size_t(1), size_t(2), size_t(3), size_t(4), size_t(5),
                        size_t(3 * 16384 + 1), size_t(200000)}) {
        SCOPED_TRACE(size);
        std::string glb(size, '\0');
        for (size_t i = 0; i < size; ++i)
            glb[i] = char((i * 131 + 7) & 0xff);
        std::string page, reason;
        ASSERT_TRUE(pageOf(inputOf(three, glb), page, reason)) << reason;
        const std::string digits =
            between(page, "<script id=\"scene\" type=\"model/gltf-binary;base64\">", "</script>");
        EXPECT_EQ(digits.size(), (size + 2) / 3 * 4);
        bool ok = false;
        EXPECT_TRUE(decodeBase64(digits, &ok) == glb);
        EXPECT_TRUE(ok);
    }
}

TEST(HtmlPage, TextIsEscapedAndTheScriptsStandInOrder) {
    const ThreeJsFiles three = smallThreeJs();
    std::string page, reason;
    ASSERT_TRUE(pageOf(inputOf(three, "glTF"), page, reason)) << reason;
    EXPECT_EQ(page.rfind("<!doctype html>\n", 0), 0u);
    EXPECT_NE(page.find("<title>a &lt;title&gt; &amp; more</title>"), std::string::npos);
    EXPECT_NE(page.find("Copyright &lt;three.js authors&gt; &amp; others"), std::string::npos);
    EXPECT_NE(page.find("content=\"modeler-render &quot;test&quot;\""), std::string::npos);
    EXPECT_EQ(page.find("a <title>"), std::string::npos);
    // three.js, its loader and controls, then the viewer, each a script of its own.
    size_t at = 0;
    for (const std::string* script : {&three.library, &three.gltfLoader, &three.orbitControls}) {
        const size_t found = page.find("<script>\n" + *script + "\n</script>", at);
        ASSERT_NE(found, std::string::npos) << *script;
        at = found;
    }
    EXPECT_NE(page.find("window.modelerPage", at), std::string::npos) << "the viewer comes last";
    EXPECT_EQ(page.substr(page.size() - 8), "</html>\n");
}

TEST(HtmlPage, TheSettingsHoldTheShapeRateFirstFrameAndLookAtPoints) {
    const ThreeJsFiles three = smallThreeJs();
    HtmlPageInput input = inputOf(three, "glTF");
    input.framesPerSecond = 12.5;
    input.firstFrame = 30;
    input.antialias = true;
    std::string page, reason;
    ASSERT_TRUE(pageOf(input, page, reason)) << reason;
    EXPECT_EQ(between(page, "<script id=\"page-settings\" type=\"application/json\">", "</script>"),
              "{\"width\":6,\"height\":5,\"fps\":12.5,\"firstFrame\":30,\"antialias\":true,"
              "\"lookAt\":[[0,0.5,-1,2],[3,1.25,0,0]]}");
}

TEST(HtmlPage, WhatAPageCannotHoldIsRefused) {
    const ThreeJsFiles three = smallThreeJs();
    const struct {
        const char* name;
        void (*spoil)(HtmlPageInput&);
        const char* reason;
    } cases[] = {
        {"no look-at point", [](HtmlPageInput& in) { in.lookAt.clear(); },
         "the page has no camera look-at point"},
        {"a look-at point not finite",
         [](HtmlPageInput& in) { in.lookAt[1].y = std::nan(""); },
         "the camera's look-at point at frame 3 is not finite"},
        {"a rate not finite",
         [](HtmlPageInput& in) { in.framesPerSecond = std::numeric_limits<double>::infinity(); },
         "the frame rate is not a finite number"},
        {"no scene", [](HtmlPageInput& in) { in.writeGlb = nullptr; }, "the page has no scene"},
        {"a scene that cannot be made",
         [](HtmlPageInput& in) {
             in.writeGlb = [](std::ostream&, std::string& why) {
                 why = "the glTF library could not write the scene";
                 return false;
             };
         },
         "the glTF library could not write the scene"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HtmlPageInput input = inputOf(three, "glTF");
        c.spoil(input);
        std::string page, reason;
        EXPECT_FALSE(pageOf(input, page, reason));
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        EXPECT_EQ(page.find("NaN"), std::string::npos);
        EXPECT_EQ(page.find("inf"), std::string::npos);
    }
}

// A tree of the package's layout: whole it is read; a file missing, a folder or a
// pipe in its place, an empty script or one that would end its element is
// refused, naming the file and what to do (the package, or the tree's own remedy).
TEST(ThreeJsFiles, ATreeIsReadWholeOrRefusedNamingTheFile) {
    enum class Change { None, Text, Missing, Folder, Pipe };
    const struct {
        const char* name;
        const char* changed;  // relative to the tree
        Change change;
        const char* contents;  // Text: what the file holds
        const char* reason;    // null: the tree is read
        const char* remedy;    // the tree's own; null: the package's
    } cases[] = {
        {"the whole tree", "", Change::None, nullptr, nullptr, nullptr},
        {"no library", "build/three.min.js", Change::Missing, nullptr,
         "three.js is missing: cannot read TREE/build/three.min.js (No such file or directory); "
         "install the Debian package libjs-three",
         nullptr},
        {"no licence", "LICENSE", Change::Missing, nullptr, "cannot read TREE/LICENSE", nullptr},
        {"a loader that ends its element", "examples/js/loaders/GLTFLoader.js", Change::Text,
         "var a = '</SCRIPT>';", "TREE/examples/js/loaders/GLTFLoader.js holds \"</script\"",
         nullptr},
        {"a folder for the library", "build/three.min.js", Change::Folder, nullptr,
         "cannot read TREE/build/three.min.js (a folder, not a file); check the tree", "check the tree"},
        {"an empty library", "build/three.min.js", Change::Text, "",
         "cannot read TREE/build/three.min.js (empty); check the tree", "check the tree"},
        {"a pipe for the controls", "examples/js/controls/OrbitControls.js", Change::Pipe, nullptr,
         "cannot read TREE/examples/js/controls/OrbitControls.js (not a regular file)", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tree;
        for (const char* file : {"build/three.min.js", "examples/js/loaders/GLTFLoader.js",
                                 "examples/js/controls/OrbitControls.js", "LICENSE"}) {
            fs::create_directories(fs::path(tree.path(file)).parent_path());
            const Change change = std::string(file) == c.changed ? c.change : Change::None;
            if (change == Change::Text)
                writeFile(tree.path(file), c.contents);
            else if (change == Change::Folder)
                fs::create_directory(tree.path(file));
            else if (change == Change::Pipe)
                ASSERT_EQ(mkfifo(tree.path(file).c_str(), 0600), 0);
            else if (change == Change::None)
                writeFile(tree.path(file), std::string("// ") + file + "\n");
        }
        ThreeJsFiles files;
        std::string error;
        const bool read = readThreeJsFiles(
            threeJsTree(tree.dir().string(), c.remedy ? c.remedy : ""), files, error);
        if (!c.reason) {
            EXPECT_TRUE(read) << error;
            EXPECT_EQ(files.library, "// build/three.min.js\n");
            EXPECT_EQ(files.orbitControls, "// examples/js/controls/OrbitControls.js\n");
            EXPECT_EQ(files.licence, "// LICENSE\n");
            continue;
        }
        EXPECT_FALSE(read);
        std::string reason = c.reason;
        reason.replace(reason.find("TREE"), 4, tree.dir().string());
        EXPECT_NE(error.find(reason), std::string::npos) << error;
    }
}

} // namespace
