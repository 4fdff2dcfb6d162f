// The --html output of a run: the scene as a web page, made of the same capture
// and .glb as --gltf (one animated page, or with '#' one page per frame), with
// three.js read from Debian's libjs-three when the output opens, so that a run
// without it ends before anything is drawn. MODELER_THREE_JS_DIR names another
// three.js r111 tree of the package's layout, its licence in LICENSE.
#pragma once

#include "export/html/html_page.h"
#include "render/run/outputs/gltf_output.h"

#include <string>
#include <vector>

// What the page takes from the command line.
struct HtmlPageShape {
    int width = 1, height = 1;    // --size
    double framesPerSecond = 40;  // --fps
    bool antialias = false;       // --antialias above 1
};

// Where the run finds three.js: MODELER_THREE_JS_DIR's tree, or the package's.
ThreeJsLocation threeJsLocationOfRun();

class HtmlOutput : public GltfOutput {
public:
    HtmlOutput(OutputFile file, bool animated, int firstFrame, const HtmlPageShape& shape);

    // Reads three.js, then opens the file as --gltf does.
    bool open(std::string& error) override;

    // Notes the frame's look-at point, then takes its capture.
    bool write(const FrameForOutput& frame, std::string& error) override;

protected:
    bool save(SafeFileWriter& writer, const std::string& fileName, int frame,
              tinygltf::Model& model, std::string& error) override;

private:
    // The look-at points of the page of frame: the run's, or frame's alone.
    std::vector<PageLookAt> lookAtOfPage(int frame) const;

    bool animated;
    int firstFrame;
    HtmlPageShape shape;
    ThreeJsFiles three;
    std::vector<PageLookAt> lookAt;  // where the point changes, by frame
};
