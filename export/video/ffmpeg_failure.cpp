// FFmpeg's reasons through av_strerror.
#include "export/video/ffmpeg_failure.h"

#include "common/failure.h"

extern "C" {
#include <libavutil/error.h>
}

bool ffmpegFailure(const std::string& what, int code, std::string& error) {
    if (code >= 0)
        return fail(error, what);
    char reason[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, reason, sizeof reason);
    return fail(error, what + ": " + reason);
}
