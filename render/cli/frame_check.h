// The frames a run draws checked before anything is drawn or written, each as
// lamp/drawable_frame.h judges a frame. Pure.
#pragma once

#include "render/cli/render_options.h"
#include "render/sequence/frame_schedule.h"

#include <string>

// Every frame the run draws, first to last: none when it only writes the values
// file, which holds the frames' own numbers. False, with the reason in error,
// when a frame cannot be drawn: it names the first refused ("frame N: " in a
// sequence). The frames are looked at one by one only when the largest of each
// value over the run do not pass together.
bool framesAreDrawable(const RenderOptions& options, const SceneSchedule& schedule,
                       std::string& error);
