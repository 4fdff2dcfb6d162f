// The scene as one web page: the .glb embedded in base64, three.js and the
// viewer's script and styles inlined, so that a browser opens it from disk with
// nothing fetched. The page shows the file's camera at the picture's shape,
// orbits with the modeler's mouse and plays an animated file's frames.
#pragma once

#include "export/html/three_js_files.h"

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

// The camera's look-at point from frame on (the point the mouse orbits about).
struct PageLookAt {
    int frame = 0;
    double x = 0, y = 0, z = 0;
};

struct HtmlPageInput {
    std::string title;      // the page's title, plain text
    std::string generator;  // the program that wrote it
    int width = 1, height = 1;  // the picture's size, in pixels: the view's shape
    double framesPerSecond = 40;  // how fast an animated page plays its frames
    int firstFrame = 0;           // the number of the .glb's frame 0
    bool antialias = false;       // the browser smooths the edges
    std::vector<PageLookAt> lookAt;  // at least one, in the order of their frames
    const ThreeJsFiles* three = nullptr;
    // Writes the .glb's bytes to the stream, which puts them into the page in
    // base64 as they come; false, with the reason in error, when it cannot.
    std::function<bool(std::ostream& glb, std::string& error)> writeGlb;
};

// Writes the page to file. False, with the reason in error, when a write
// failed or the input has a number that is not finite or no look-at point.
bool writeHtmlPage(const HtmlPageInput& input, std::FILE* file, std::string& error);
