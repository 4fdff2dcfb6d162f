// The command line's animation options: camera values by name, keys and their
// interpolation, the video's rate, farm parts, and the checks they need over
// the whole line. Pure: no file is read.
#pragma once

#include "render/cli/render_options.h"

#include <string>

// The value a --set or --sweep names: a control index or a camera value's name.
// False, with the reason in error, when text names no value.
bool readValueId(const std::string& text, int& id, std::string& error);

// A --set number or a --sweep end for value id, as the value is kept: camera
// angles from degrees to radians; a control's --set value through float, as the
// position file's values are. Every value is drawn through floats, so a number
// a float cannot hold is refused, as the position file's reader refuses it.
bool readSetNumber(int id, const std::string& text, double& value);
bool readSweepNumber(int id, const std::string& text, double& value);

// What holds value id, for a refusal: "a control" or "the camera".
const char* valueHolder(int id);

// Each takes its option's value. False, with the reason in error, when the
// value is not one the option takes.
bool takeKeyOption(RenderOptions& options, const std::string& value, std::string& error);
bool takeInterpolateOption(RenderOptions& options, const std::string& value, std::string& error);
bool takeFpsOption(RenderOptions& options, const std::string& value, std::string& error);
bool takePartOption(RenderOptions& options, const std::string& value, std::string& error);

// Before the frame checks: keys make a sequence, ending at the last key
// unless --frames is given; a key sequence takes no position file. False, with
// the reason in error, when the keys and the other options do not go together.
bool settleKeyedFrames(RenderOptions& options, bool framesGiven, std::string& error);

// After the frame checks: the part's frames, and what may not go together.
// False, with the reason in error, when options given do not go together.
bool checkAnimation(RenderOptions& options, bool rangeGiven, bool fpsGiven, bool interpolateGiven,
                    std::string& error);
