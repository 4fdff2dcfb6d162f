// FFmpeg's reasons through av_strerror.
#include "export/video/ffmpeg_failure.h"

extern "C" {
#include <libavutil/error.h>
}

bool ffmpegFailure(const std::string& what, int code, std::string* error) {
    if (code >= 0) {
        *error = what;
        return false;
    }
    char reason[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, reason, sizeof reason);
    *error = what + ": " + reason;
    return false;
}
