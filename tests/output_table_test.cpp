// The output table: each format's row is found by its format and by its
// option, and says how its files are named, whether standard output or a
// terminal may take it, and what a frame must give it.
#include "render/cli/output_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The expected rows are written out by hand, so a change to a row of the table has to be repeated
// here. Each row is fetched by its format, compared field by field, and then looked up again by
// its option text.
TEST(OutputTable, EveryRowSaysHowItsOutputIsWritten) {
    const struct {
        OutputFormat format;
        const char* option;
        OutputNaming naming;
        bool standardOutput;
        bool binary;
        FrameNeed need;
    } rows[] = {
        {OutputFormat::Ray, "--ray", OutputNaming::PerFrame, true, false, FrameNeed::RayScene},
        {OutputFormat::Bmp, "--bmp", OutputNaming::PerFrame, true, true, FrameNeed::Picture},
        {OutputFormat::Png, "--png", OutputNaming::PerFrame, true, true, FrameNeed::Picture},
        {OutputFormat::Pov, "--pov", OutputNaming::PerFrame, true, false, FrameNeed::Capture},
        {OutputFormat::Gltf, "--gltf", OutputNaming::AnimatedUnlessNumbered, true, true,
         FrameNeed::Capture},
        {OutputFormat::Video, "--video", OutputNaming::OneFile, true, true, FrameNeed::Picture},
        {OutputFormat::Values, "--values", OutputNaming::OneFile, true, false, FrameNeed::Values},
    };
    // The sizes are compared before the loop, so a row added to the table fails here until it is
    // listed above as well.
    ASSERT_EQ(outputTable().size(), std::size(rows));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.option);
        const OutputKind& kind = outputKind(row.format);
        EXPECT_EQ(kind.format, row.format);
        // Converting to a string makes this a comparison of characters. Two plain character
        // pointers would be compared by address.
        EXPECT_EQ(std::string(kind.option), row.option);
        EXPECT_EQ(kind.naming, row.naming);
        EXPECT_EQ(kind.standardOutput, row.standardOutput);
        EXPECT_EQ(kind.binary, row.binary);
        EXPECT_EQ(kind.need, row.need);
        // This compares addresses: both lookups must lead to the same row object, and an equal
        // copy would fail.
        EXPECT_EQ(findOutputKind(row.option), &kind);
        EXPECT_FALSE(kind.help.empty());
    }
    // An unknown option yields null, with no default row to fall back on.
    EXPECT_EQ(findOutputKind("--jpg"), nullptr);
}

// Pictures give one file a frame whether or not the name holds a #, and a video stays one file
// even with it. Only for glTF does the name decide: f.glb holds the whole sequence, f-#.glb is
// split.
TEST(OutputTable, APictureIsOneFileAFrameInASequence) {
    for (OutputFormat format : {OutputFormat::Bmp, OutputFormat::Png}) {
        SCOPED_TRACE(outputKind(format).option);
        EXPECT_FALSE(isOneFileInSequence(outputKind(format), "f-#.x"));
        EXPECT_FALSE(isOneFileInSequence(outputKind(format), "f.x"));
    }
    EXPECT_TRUE(isOneFileInSequence(outputKind(OutputFormat::Gltf), "f.glb"));
    EXPECT_FALSE(isOneFileInSequence(outputKind(OutputFormat::Gltf), "f-#.glb"));
    EXPECT_TRUE(isOneFileInSequence(outputKind(OutputFormat::Video), "f-#.mp4"));
}

}  // namespace
