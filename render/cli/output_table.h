// The outputs modeler-render can write, one row each: its option, how its files
// are named over a sequence, whether standard output may take it, and what a
// frame must give it. The command line, the check that no two outputs reach one
// file and --help read their outputs from this table alone.
#pragma once

#include <string>
#include <vector>

// The rows, in the order they are checked, opened, handed each frame and finished.
enum class OutputFormat { Ray, Bmp, Png, Pov, Gltf, Html, Video, Values };

// What a frame must give an output. The frame loop draws each kind at most once
// a frame, in this order (the picture, the ray scene, the capture), and hands it
// to every output that asked for it; values alone need no OpenGL.
enum class FrameNeed {
    Values,    // the frame's values, known before anything is drawn
    Picture,   // the frame's pixels, read back
    RayScene,  // the draw that the ray scene export records
    Capture,   // the frame's shapes, lights and camera, captured as drawn
};

// How an output's files are named in a sequence (a pose's is its name as given).
enum class OutputNaming {
    PerFrame,                // one file a frame: the last run of '#' is the frame number
    OneFile,                 // one file for the run: a '#' stays a '#'
    AnimatedUnlessNumbered,  // one animated file, or with a '#' one file a frame
};

struct OutputKind {
    OutputFormat format;
    const char* option;  // "--bmp"
    OutputNaming naming;
    bool standardOutput;  // FILE may be "-" where the output is one file
    bool binary;          // never written to a terminal
    FrameNeed need;
    std::string help;  // what it writes, for --help: lines after the option's column
};

// Every row, in OutputFormat's order.
const std::vector<OutputKind>& outputTable();

const OutputKind& outputKind(OutputFormat format);

// The row of an option ("--bmp"); null when no output has it.
const OutputKind* findOutputKind(const std::string& option);

// Whether the output writes one file for a run of a sequence whose name is path.
bool isOneFileInSequence(const OutputKind& kind, const std::string& path);
