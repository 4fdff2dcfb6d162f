// The command line of modeler-render, checked as a whole before any file is
// touched: the pose, the picture's size, quality and mode, the frames and the
// output names, the keys and the video. Pure: it reads no file.
#pragma once

#include "common/animation_rate.h"
#include "draw/draw_mode.h"
#include "export/video_format/video_format.h"
#include "render/cli/frame_part.h"
#include "render/cli/output_table.h"
#include "render/sequence/frame_schedule.h"
#include "render/sequence/output_paths.h"

#include <map>
#include <string>
#include <vector>

// The preset a video gets by default: the fastest whose files are no larger
// than medium's (tools/video-cost.sh).
constexpr char kDefaultVideoPreset[] = "veryfast";

// A position file that gives the camera and every control at one frame.
struct KeyFile {
    int frame;
    std::string path;
};

// --antialias: samples per side of a pixel.
constexpr int kFewestSamples = 1;
constexpr int kMostSamples = 8;

// --jobs: worker processes that draw the frames of one run.
constexpr int kMostJobs = 128;

struct RenderOptions {
    std::string positionFile;  // empty: the start-up camera and controls
    std::map<OutputFormat, std::string> outputs;  // each output given, by its row: its FILE
    int width = 340;           // pixels; the view's default size
    int height = 296;          // pixels
    RenderQuality quality = RenderQuality::High;
    DrawMode mode = DrawMode::Normal;
    int antialias = 1;  // samples per side of each picture pixel, averaged: 1..8
    bool sequence = false;  // --frames given: the names' '#' runs take the frame number
    int frameCount = kSettledFrameCount;  // frames of the sequence, from 0
    int firstFrame = kSettledFrame;       // first frame written
    int lastFrame = kSettledFrame;        // last frame written; below firstFrame for an empty part
    std::vector<ControlSetting> settings;  // in command-line order
    std::vector<ControlSweep> sweeps;      // at most one per control
    bool quiet = false;                    // no progress report
    std::vector<KeyFile> keys;             // by frame
    Interpolation interpolation = Interpolation::Smooth;
    double fps = kAnimationFramesPerSecond;  // frames per second of the video
    VideoFormat videoFormat = VideoFormat::Mp4;  // from the video's name or --video-format
    std::string videoPreset = kDefaultVideoPreset;  // libx264's speed against size (MP4)
    int videoCrf = 23;  // libx264's constant rate factor, 0..51: lower is better and larger
    bool partGiven = false;  // --part: firstFrame..lastFrame is that part, maybe empty
    FramePart part;
    bool strict = false;  // an unusable texture or a GL error ends the run
    int jobs = 0;  // processes drawing the frames, 1..kMostJobs; 0: chosen by the run
};

enum class CommandLineAction { Render, ShowHelp, ShowVersion, Refuse };

struct CommandLine {
    CommandLineAction action = CommandLineAction::Refuse;
    RenderOptions options;  // complete and checked for Render
    std::string error;      // for Refuse: what is wrong, naming the argument
};

// Parses the arguments that follow the program name.
CommandLine parseCommandLine(const std::vector<std::string>& args);
