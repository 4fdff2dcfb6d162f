// The --help text, with the control indices from the control table.
#include "render/cli/usage_text.h"

#include "controls/control_table.h"
#include "common/animation_rate.h"
#include "lamp/camera_values.h"
#include "render/cli/output_table.h"
#include "render/cli/render_options.h"

namespace {

// The options' column: two blanks, the option and its value, padded to the text.
constexpr size_t kTextColumn = 25;

// "  --ray FILE             write the ray scene file", for every row of the output table.
std::string outputLines() {
    std::string lines;
    // Rows appear in the table's own order, so an output added to the table shows up here without
    // an edit. The hand-written notes on outputs further down in usageText do not follow the
    // table.
    for (const OutputKind& kind : outputTable()) {
        const std::string head = "  " + std::string(kind.option) + " FILE";
        // The blanks fill the row up to column 25: "  --ray FILE" has 12 characters and gets 13.
        // head must not be longer than kTextColumn, because the subtraction is unsigned and would
        // wrap to a huge count. With 7 characters around the option, that allows an option of 18
        // characters, or 17 if a blank is to remain before the text.
        std::string text = head + std::string(kTextColumn - head.size(), ' ');
        // A line break inside a row's help is followed by 25 blanks, so its next line starts under
        // the first one. The help text therefore carries its breaks but no indentation of its own,
        // and no final break, since the loop adds that.
        for (char c : kind.help)
            text += c == '\n' ? "\n" + std::string(kTextColumn, ' ') : std::string(1, c);
        lines += text + "\n";
    }
    return lines;
}

// The opening paragraphs, before the options.
std::string introText() {
    return "Usage: modeler-render [OPTIONS] [POSITION_FILE]\n"
           "Renders the lamp scene without a display: the ray scene file and the BMP\n"
           "picture that the modeler's File menu saves, the picture as PNG, a POV-Ray\n"
           "scene and a glTF file, for one pose or a sequence.\n"
           "\n"
           "The camera and controls come from POSITION_FILE (a .pos file), else they are\n"
           "those the modeler starts with. Without --frames the pose is rendered once it\n"
           "has settled: an action that plays has reached its held pose.\n"
           "\n";
}

// Pose and camera, and the picture's options.
std::string poseAndPictureText() {
    return "Pose and camera:\n"
           "  --set INDEX=VALUE      set a control after the position file (repeatable)\n"
           "  --set NAME=VALUE       set a camera value (names below)\n"
           "\n"
           "Picture:\n"
           "  --size WxH             width and height in pixels (default 340x296)\n"
           "  --quality LEVEL        high, medium, low or poor (default high; the modeler\n"
           "                         starts at medium: give --quality medium for its look)\n"
           "  --mode MODE            normal, flat or wireframe (default normal)\n"
           "  --antialias N          draw N x N samples per pixel and average them, N in\n"
           "                         1..8 (default 1: the modeler's own picture)\n"
           "\n";
}

// The sequence's options and how a name numbers its frames.
std::string sequenceText(const std::string& rate) {
    return "Sequence:\n"
           "  --frames N             frames 0 to N-1; frame k is the view's (k+1)-th draw\n"
           "                         with Animate on, so actions play over the frames\n"
           "  --sweep INDEX=FROM:TO  move a control from FROM at frame 0 to TO at the\n"
           "                         last frame (repeatable, one sweep per control)\n"
           "  --sweep NAME=FROM:TO   the same for a camera value: --frames 120\n"
           "                         --sweep azimuth=0:357 is a turntable\n"
           "  In a sequence the last run of # in each file name becomes the zero-padded\n"
           "  frame number: hop-###.bmp gives hop-000.bmp, hop-001.bmp, ...\n"
           "  A --gltf or --html name without # is one animated file of all the frames\n"
           "  written (frame k at k/" +
           rate +
           " s; --range, not --part, picks its frames);\n"
           "  with # it gives one file per frame, as above.\n"
           "\n";
}

// The outputs from the output table, the video's options and where files may go.
std::string outputsText(const std::string& rate) {
    return "Outputs (at least one):\n" + outputLines() +
           "  --fps N                the video's or the animated page's frames per second,\n"
           "                         within 0.1..1000 (default " +
           rate +
           ", the animation's\n"
           "                         rate; a GIF's at most 50: its delays are hundredths\n"
           "                         of a second)\n"
           "  --video-format F       mp4, webm or gif, for a --video name without one of\n"
           "                         these endings (-, a pipe, a device); a name with no\n"
           "                         ending is mp4 without it\n"
           "  --preset NAME          libx264's preset for an MP4 video, the faster the\n"
           "                         larger the file: ultrafast, superfast, veryfast,\n"
           "                         faster, fast, medium, slow, slower, veryslow or\n"
           "                         placebo (default " +
           std::string(kDefaultVideoPreset) +
           ")\n"
           "  --crf N                an MP4 video's quality, 0 (lossless) to 51 (worst);\n"
           "                         lower gives larger files (default 23)\n"
           "  A FILE of - is standard output, for one output that is one file: any of a\n"
           "  pose, or in a sequence --video, --values or a --gltf or --html name\n"
           "  without #. A picture, video, glTF file or web page is not written to a\n"
           "  terminal. Two outputs may not name one file, nor an output the position\n"
           "  file, a key file or a texture file the run reads, except a device such as\n"
           "  /dev/null. A device or a pipe is written in place.\n"
           "\n";
}

// Keys and interpolation.
std::string animationText() {
    return "Animation:\n"
           "  --key FRAME=FILE       the position file FILE is the camera and every control\n"
           "                         at FRAME (repeatable); controls it does not give take\n"
           "                         their start-up values. Without --frames the sequence\n"
           "                         ends at the last key\n"
           "  --interpolate KIND     between keys: smooth (default; a curve without\n"
           "                         overshoot) or linear. Elevation, azimuth and twist\n"
           "                         turn the shorter way; Mood and Action step at their\n"
           "                         keys.\n"
           "                         Before the first key the first holds, after the last\n"
           "                         the last\n"
           "  Keys, then sweeps, then sets: a sweep replaces the keyed values of its\n"
           "  value, a set replaces its value in every frame. One value may not be both\n"
           "  set and swept, nor swept twice.\n"
           "\n";
}

// Splitting a run over processes.
std::string farmText() {
    return "Farm:\n"
           "  --range FIRST:LAST     write only frames FIRST to LAST, with the same bytes\n"
           "                         as a whole run: a sequence splits over processes\n"
           "  --part I/P             write part I (from 0) of P: frames I*N/P to\n"
           "                         (I+1)*N/P-1; a part without frames writes nothing\n"
           "  --jobs N               draw the frames with N processes, N in 1.." +
           std::to_string(kMostJobs) +
           ", the\n"
           "                         files byte for byte those of one (default: one for\n"
           "                         each core the run may use, as nproc counts them, as\n"
           "                         many as the free memory holds; a pose is drawn by\n"
           "                         one, and no more start than there are frames)\n"
           "\n";
}

// Progress, --strict, help and version.
std::string otherText() {
    return "Other:\n"
           "  -q, --quiet            no progress report on standard error\n"
           "  --strict               a missing or unusable texture, or an OpenGL error\n"
           "                         while drawing, ends the run (exit 1) before a wrong\n"
           "                         frame is written\n"
           "  -h, --help             show this text\n"
           "  --version              show the version\n"
           "Options take their value as --opt VALUE or --opt=VALUE.\n"
           "\n";
}

// "   6  Elbow Pitch", for every control.
std::string controlsText() {
    std::string text = "Controls (INDEX):\n";
    ControlSpec table[LampControlCount];
    fillControlTable(table);
    for (int i = 0; i < LampControlCount; ++i)
        text +=
            "  " + std::string(i < 10 ? " " : "") + std::to_string(i) + "  " + table[i].name + "\n";
    return text;
}

// Every camera value's name and unit.
std::string cameraValuesText() {
    std::string text = "\n"
                       "Camera values (NAME):\n";
    for (int c = 0; c < CameraValueCount; ++c) {
        const CameraValue value = static_cast<CameraValue>(c);
        const std::string name = cameraValueName(value);
        text += "  " + name + std::string(12 - name.size(), ' ') + cameraValueUnit(value) +
                (value == Twist ? " (kept in position files, unused by the view)" : "") + "\n";
    }
    return text;
}

// The angles' unit, the exit status, the files read and the examples.
std::string closingText() {
    return "  Position files keep the angles in radians.\n"
           "\n"
           "Exit status:\n"
           "  0  done\n"
           "  1  a file could not be read or written, or a --strict check failed\n"
           "  2  a wrong command line or two outputs on one file (nothing is written)\n"
           "\n"
           "Files:\n"
           "  The textures (wood.bmp, monster.bmp, old_man.bmp, nemo.bmp, front.bmp,\n"
           "  steel.bmp) are read from the working folder, else from the program's data\n"
           "  folder, ../share/vandrel-modeler beside its bin folder (installed:\n"
           "  /usr/share/vandrel-modeler). A texture found in neither is named on\n"
           "  standard error and its surfaces are drawn untextured (--strict: exit 1).\n"
           "\n"
           "Examples:\n"
           "  $ modeler-render pose.pos --bmp pose.bmp\n"
           "  $ modeler-render --frames 101 --sweep 11=0:100 --video hop.mp4\n"
           "  $ modeler-render --key 0=start.pos --key 80=end.pos --bmp hop-###.bmp\n";
}

}  // namespace

std::string usageText() {
    const std::string rate = std::to_string(int(kAnimationFramesPerSecond));
    return introText() + poseAndPictureText() + sequenceText(rate) + outputsText(rate) +
           animationText() + farmText() + otherText() + controlsText() + cameraValuesText() +
           closingText();
}
