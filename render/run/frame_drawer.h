// The drawing side of a run: the offscreen context, the priming draws that
// bring a frame's inheritance to where the view stands before the first frame
// drawn, and each frame's draws (picture, ray scene, capture), made into a
// record for the outputs. The process that writes the files, or a worker of it,
// holds one.
#pragma once

#include "lamp/lamp_pose.h"
#include "render/cli/render_options.h"
#include "render/gl/frame_renderer.h"
#include "render/gl/gl_errors.h"
#include "render/gl/offscreen_context.h"
#include "render/run/frame_record.h"
#include "render/sequence/frame_schedule.h"

#include <string>

// The draws a run's outputs asked for, each made at most once a frame.
struct FrameParts {
    bool picture = false;
    bool pixels = false;  // the picture's pixels, for an output that does not take PNG bytes
    bool png = false;     // the picture as PNG bytes, encoded where it is drawn
    bool rayScene = false;
    bool capture = false;

    bool any() const { return picture || rayScene || capture; }
};

class FrameDrawer {
public:
    FrameDrawer(const RenderOptions& options, const SceneSchedule& schedule, FrameParts parts);

    // Opens the offscreen context (the textures are loaded already) and sets the
    // run's quality and draw mode. False, with "cannot render: reason" in error, when
    // not.
    bool open(std::string& error);

    // Brings what a frame inherits to where the view stands before frame first,
    // from the action clock's start; frames are then drawn from first on.
    void primeBefore(int first);

    // Draws frame, the one after the frame drawn or primed for last, into record.
    // False when it failed: record holds the parts drawn before the failure and
    // the reason.
    bool draw(int frame, FrameRecord& record);

private:
    bool drawPicture(int frame, const LampControlValues& controls, const LampStep& step,
                     FrameRecord& record);
    bool drawRayScene(int frame, const LampControlValues& controls, const LampStep& step,
                      FrameRecord& record);
    bool drawCapture(int frame, const LampControlValues& controls, const LampStep& step,
                     FrameRecord& record);
    // The values of frame, with the renderer's camera set to that frame's.
    SceneValues prepareFrame(int frame);

    const RenderOptions& options;
    const SceneSchedule& schedule;
    FrameParts parts;
    OffscreenContext context;
    FrameRenderer renderer;
    GlErrorLog glErrors;  // each distinct error of the run's draws named once
    LampAnimationState clock;  // the action clock the next frame's pose step starts from
};
