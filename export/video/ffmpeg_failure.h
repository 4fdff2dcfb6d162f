// How the video's code fails on an FFmpeg call: the step that failed, then
// FFmpeg's own reason.
#pragma once

#include <string>

// Sets error to what, followed by ": " and FFmpeg's words for code when code is
// one of its errors (negative). Always false, with that reason in error.
bool ffmpegFailure(const std::string& what, int code, std::string& error);
