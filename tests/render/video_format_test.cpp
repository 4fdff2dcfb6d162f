// The video's format from its name and --video-format: the endings, names with
// none, other endings, and the option agreeing or not.
#include "render/cli/video_format_option.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(VideoFormat, NamesGoBothWays) {
    for (VideoFormat format : {VideoFormat::Mp4, VideoFormat::Webm, VideoFormat::Gif}) {
        VideoFormat found = VideoFormat::Mp4;
        ASSERT_TRUE(findVideoFormat(videoFormatName(format), found)) << videoFormatName(format);
        EXPECT_EQ(found, format);
    }
    VideoFormat unused = VideoFormat::Mp4;
    for (const char* name : {"", "MP4", "mkv", "webm ", ".gif"})
        EXPECT_FALSE(findVideoFormat(name, unused)) << name;
}

TEST(VideoFormat, TheNameChoosesTheFormatUnlessItHasNoneOfTheEndings) {
    using F = VideoFormat;
    const struct {
        const char* path;
        std::optional<F> given;   // --video-format
        std::optional<F> format;  // empty: refused
        const char* problem;
    } cases[] = {
        // An ending of the three says the format, in any case.
        {"hop.mp4", {}, F::Mp4, ""},
        {"hop.webm", {}, F::Webm, ""},
        {"out/hop.gif", {}, F::Gif, ""},
        {"HOP.GIF", {}, F::Gif, ""},
        {"a.gif.webm", {}, F::Webm, ""},
        {"hop-#.webm", {}, F::Webm, ""},
        // The option may say the same, not another.
        {"hop.gif", F::Gif, F::Gif, ""},
        {"hop.gif", F::Mp4, {}, "--video hop.gif is named as gif but --video-format says mp4"},
        {"hop.Mp4", F::Webm, {}, "is named as mp4 but --video-format says webm"},
        // No ending: MP4, as every name once was, or what the option says.
        {"-", {}, F::Mp4, ""},
        {"-", F::Gif, F::Gif, ""},
        {"hop", {}, F::Mp4, ""},
        {"/dev/stdout", F::Webm, F::Webm, ""},
        {"/dev/fd/3", {}, F::Mp4, ""},
        {"out.d/hop", F::Gif, F::Gif, ""},
        {".webm", {}, F::Mp4, ""},  // a hidden file's name, no ending
        {"hop.", F::Webm, F::Webm, ""},
        // Another ending needs the option, which then chooses.
        {"hop.avi",
         {},
         {},
         "--video hop.avi: .avi is not a video format: name it .mp4, .webm or .gif, or give "
         "--video-format mp4, webm or gif"},
        {"hop.mkv", F::Webm, F::Webm, ""},
        {"v.fifo", F::Gif, F::Gif, ""},
        {"s-2.bmp", {}, {}, ".bmp is not a video format"},
        {"hop.mp4.part", {}, {}, ".part is not a video format"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " --video-format " +
                     (c.given ? videoFormatName(*c.given) : "(none)"));
        VideoFormat format = F::Mp4;
        std::string error;
        const bool chosen =
            chooseVideoFormat(c.path, c.given ? &*c.given : nullptr, format, error);
        EXPECT_EQ(chosen, c.format.has_value()) << error;
        if (c.format)
            EXPECT_EQ(videoFormatName(format), std::string(videoFormatName(*c.format)));
        else
            EXPECT_NE(error.find(c.problem), std::string::npos) << error;
    }
}

}  // namespace
