// The table of outputs.
#include "render/cli/output_table.h"

#include "render/sequence/frame_names.h"
#include "render/sequence/frame_schedule.h"

const std::vector<OutputKind>& outputTable() {
    static const std::vector<OutputKind> table = {
        {OutputFormat::Ray, "--ray", OutputNaming::PerFrame, true, false, FrameNeed::RayScene,
         "write the ray scene file"},
        {OutputFormat::Bmp, "--bmp", OutputNaming::PerFrame, true, true, FrameNeed::Picture,
         "write the picture as a 24-bit BMP file"},
        {OutputFormat::Png, "--png", OutputNaming::PerFrame, true, true, FrameNeed::Picture,
         "write the picture as an 8-bit RGB PNG file: the same\n"
         "pixels as --bmp, in a tenth to a third of the bytes\n"
         "(about a quarter in the normal draw mode)"},
        {OutputFormat::Pov, "--pov", OutputNaming::PerFrame, true, false, FrameNeed::Capture,
         "write the scene for POV-Ray 3.7, with copies of the\n"
         "textures it uses beside it; the draw mode does not\n"
         "apply (the file holds the shapes themselves)"},
        {OutputFormat::Gltf, "--gltf", OutputNaming::AnimatedUnlessNumbered, true, true,
         FrameNeed::Capture,
         "write the scene as a binary glTF 2.0 file (.glb):\n"
         "every shape, the textures, camera and lights; the\n"
         "draw mode does not apply to it (it carries shapes)"},
        {OutputFormat::Html, "--html", OutputNaming::AnimatedUnlessNumbered, true, true,
         FrameNeed::Capture,
         "write the scene as one web page that a browser opens\n"
         "from disk: the .glb of --gltf, three.js from the\n"
         "package libjs-three and a viewer with the modeler's\n"
         "mouse; an animated page plays at --fps. The\n"
         "environment's MODELER_THREE_JS_DIR names another\n"
         "three.js r111 tree of the package's layout"},
        {OutputFormat::Video, "--video", OutputNaming::OneFile, true, true, FrameNeed::Picture,
         "write the sequence as one video, its format by its\n"
         "name: .mp4 H.264 (yuv420p; an odd width or height is\n"
         "padded to even by repeating the last column or row;\n"
         "fragmented MP4 into a pipe), .webm VP9 (yuv420p),\n"
         ".gif an animated GIF that loops, with one palette\n"
         "made for the whole video"},
        {OutputFormat::Values, "--values", OutputNaming::OneFile, true, false, FrameNeed::Values,
         "write one CSV row per frame: frame, the camera values\n"
         "and every control by name (alone it draws nothing);\n"
         "a pose's one row is frame " +
             std::to_string(kSettledFrame) + ", where it has settled"},
    };
    return table;
}

// Ray is row 0 and Values row 6, so a new format needs its row at the same place in the table as
// in the enum; otherwise this returns another output's row.
const OutputKind& outputKind(OutputFormat format) {
    return outputTable()[static_cast<size_t>(format)];
}

const OutputKind* findOutputKind(const std::string& option) {
    for (const OutputKind& kind : outputTable())
        if (option == kind.option)
            return &kind;
    return nullptr;
}

bool isOneFileInSequence(const OutputKind& kind, const std::string& path) {
    switch (kind.naming) {
    case OutputNaming::PerFrame:
        return false;
    case OutputNaming::OneFile:
        return true;
    case OutputNaming::AnimatedUnlessNumbered:
        // For --gltf, "scene.glb" is one animated file, while "scene##.glb" is one file a frame.
        return !hasFrameNumberField(path);
    }
    // Every enumerator has returned above; this covers a number cast to OutputNaming that matches
    // none.
    return false;
}
