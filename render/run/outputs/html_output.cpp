// The web pages of a run: each page's .glb written into it as it is made.
#include "render/run/outputs/html_output.h"

#include "common/save_commit.h"
#include "export/gltf/glb_writer.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <ostream>
#include <utility>

namespace {

// The same for every page, so that a page into a pipe is that of the file.
constexpr const char* kPageTitle = "The lamp: modeler-render";

// The model's .glb into out; false with the reason when it cannot be made.
bool glbInto(tinygltf::Model& model, std::ostream& out, std::string& reason) {
    try {
        return writeGlb(model, out, reason);
    } catch (const std::bad_alloc&) {
        reason = "not enough memory for the glTF scene";
        return false;
    }
}

} // namespace

ThreeJsLocation threeJsLocationOfRun() {
    const char* folder = std::getenv("MODELER_THREE_JS_DIR");
    if (!folder || !*folder)
        return ThreeJsLocation();
    return threeJsTree(folder,
                       std::string("check the tree that MODELER_THREE_JS_DIR names, or unset it "
                                   "and install the Debian package ") +
                           kThreeJsPackage);
}

HtmlOutput::HtmlOutput(OutputFile runFile, bool animatedPage, int first, const HtmlPageShape& page)
    : GltfOutput(std::move(runFile), animatedPage, first), animated(animatedPage), firstFrame(first),
      shape(page) {}

bool HtmlOutput::open(std::string& error) {
    std::string reason;
    if (!readThreeJsFiles(threeJsLocationOfRun(), three, reason)) {
        error = "cannot write " + file.nameAt(firstFrame) + ": " + reason;
        return false;
    }
    return GltfOutput::open(error);
}

bool HtmlOutput::write(const FrameForOutput& frame, std::string& error) {
    const SceneValues& values = *frame.values;
    // The camera holds its values as floats, as the .glb's camera was made from them.
    const PageLookAt point{frame.frame, float(values[cameraValueId(LookX)]),
                           float(values[cameraValueId(LookY)]), float(values[cameraValueId(LookZ)])};
    if (lookAt.empty() || point.x != lookAt.back().x || point.y != lookAt.back().y ||
        point.z != lookAt.back().z)
        lookAt.push_back(point);
    return GltfOutput::write(frame, error);
}

std::vector<PageLookAt> HtmlOutput::lookAtOfPage(int frame) const {
    if (animated || lookAt.empty())
        return lookAt;
    PageLookAt point = lookAt.back();  // of this frame: it was taken last
    point.frame = frame;
    return {point};
}

bool HtmlOutput::save(SafeFileWriter& writer, const std::string& fileName, int frame,
                      tinygltf::Model& model, std::string& error) {
    std::string reason;
    FILE* stream = writer.stream();
    if (!writer.opened(reason)) {
        error = "cannot write " + fileName + ": " + reason;
        return false;
    }
    HtmlPageInput page;
    page.title = kPageTitle;
    page.generator = generatorText();
    page.width = shape.width;
    page.height = shape.height;
    page.framesPerSecond = shape.framesPerSecond;
    page.firstFrame = frame;
    page.antialias = shape.antialias;
    page.lookAt = lookAtOfPage(frame);
    page.three = &three;
    page.writeGlb = [&model](std::ostream& out, std::string& why) {
        return glbInto(model, out, why);
    };
    errno = 0;
    if (!writeHtmlPage(page, stream, reason)) {
        error = "cannot write " + fileName + ": " + reason;
        return false;
    }
    return commitSave(writer, fileName, error);
}
