// Position files: the reader's cases (camera line, pairs, their ends), the
// writer's exact text, and saves that fail without touching what was there.
#include "controls/position_file.h"

#include "view/orbit_camera.h"

#include <gtest/gtest.h>
#include "support/test_files.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Valid control indices run from 0 to 16. The reader cases take 16 as the last index accepted and
// 17 as the first refused, so a change here means changing those cases too.
constexpr int kControlCount = 17;
// Single precision on purpose: expected elevations are computed as float sums and compared
// exactly.
constexpr float kTwoPi = 6.2831855f;

// The fields stand in the order of the numbers on the camera line, because the cases fill this
// struct by position.
struct CameraFields {
    float elevation, azimuth, dolly, twist, x, y, z;
};

CameraFields fieldsOf(const OrbitCamera& camera) {
    return {camera.elevation, camera.azimuth, camera.dolly, camera.twist,
            camera.lookAt[0], camera.lookAt[1], camera.lookAt[2]};
}

// Compares exactly, without a tolerance. Callers must therefore pass values already rounded the
// way the file and the float fields round them.
void expectCamera(const OrbitCamera& camera, const CameraFields& expected) {
    EXPECT_EQ(camera.elevation, expected.elevation);
    EXPECT_EQ(camera.azimuth, expected.azimuth);
    EXPECT_EQ(camera.dolly, expected.dolly);
    EXPECT_EQ(camera.twist, expected.twist);
    EXPECT_EQ(camera.lookAt[0], expected.x);
    EXPECT_EQ(camera.lookAt[1], expected.y);
    EXPECT_EQ(camera.lookAt[2], expected.z);
}

using Pairs = std::vector<std::pair<int, double>>;

// A camera with a drag under way and a record of every control set.
struct Reader {
    OrbitCamera camera;
    // Keeps each call in order, repeats included, while controls keeps just the last value per
    // index.
    Pairs applied;
    // Starts at -99, a value no case writes, so an untouched slot can be told from one that was
    // set.
    std::vector<double> controls = std::vector<double>(kControlCount, -99.0);

    Reader() {
        camera.dirty = false;
        camera.dragMode = DragMode::Rotate;
        camera.lastX = 12;
        camera.lastY = 34;
    }
    SetControlFunction setter() {
        return [this](int index, double value) {
            EXPECT_GE(index, 0);
            EXPECT_LT(index, kControlCount);
            applied.emplace_back(index, value);
            if (index >= 0 && index < kControlCount)
                controls[index] = value;
        };
    }
    bool read(const std::string& text) {
        std::string error;
        return read(text, error);
    }
    bool read(const std::string& text, std::string& error) {
        std::istringstream in(text);
        return readPositionStream(in, camera, kControlCount, setter(), error);
    }
};

// Each of these numbers has an exact binary form, so the parsed floats equal kCameraValues bit for
// bit.
const char* const kCameraLine = "0.5 1.25 -12 0.75 1 2 3\n";
const CameraFields kCameraValues = {0.5f, 1.25f, -12.0f, 0.75f, 1.0f, 2.0f, 3.0f};

TEST(PositionReader, AppliesCameraThenPairsUntilTheFirstBadOne) {
    const struct {
        const char* name;
        std::string text;
        CameraFields camera;
        Pairs pairs;
    } cases[] = {
        {"camera line only", kCameraLine, kCameraValues, {}},
        {"negative elevation gets 2 pi once", "-1 1.25 -12 0.75 1 2 3\n",
         {-1.0f + kTwoPi, 1.25f, -12, 0.75f, 1, 2, 3}, {}},
        {"elevation below -2 pi stays negative", "-7.0 1.25 -12 0.75 1 2 3\n",
         {-7.0f + kTwoPi, 1.25f, -12, 0.75f, 1, 2, 3}, {}},
        {"elevation above 2 pi is kept", "7 1.25 -12 0.75 1 2 3\n", {7, 1.25f, -12, 0.75f, 1, 2, 3}, {}},
        {"pairs in file order", std::string(kCameraLine) + "16 2.5\n0 -1.5\n4 30\n", kCameraValues,
         {{16, 2.5}, {0, -1.5}, {4, 30}}},
        {"index 17 ends the reading", std::string(kCameraLine) + "0 1.5\n17 2\n1 3\n", kCameraValues,
         {{0, 1.5}}},
        {"index -1 ends the reading", std::string(kCameraLine) + "0 1.5\n-1 2\n1 3\n", kCameraValues,
         {{0, 1.5}}},
        {"a word for an index ends the reading", std::string(kCameraLine) + "0 1.5\nfoo 2\n1 3\n",
         kCameraValues, {{0, 1.5}}},
        {"an index without its value is not applied", std::string(kCameraLine) + "0 1.5\n2\n",
         kCameraValues, {{0, 1.5}}},
        {"a value outside the range is set exactly", std::string(kCameraLine) + "3 -1234.5\n",
         kCameraValues, {{3, -1234.5}}},
        {"an index given twice ends with its last value", std::string(kCameraLine) + "2 1\n2 4\n",
         kCameraValues, {{2, 1}, {2, 4}}},
        {"blank lines, tabs and no final newline", "\n\n 0.5\t1.25  -12\n\n0.75 1 2 3\n\n\t0\t7.5\n\n16   -2",
         kCameraValues, {{0, 7.5}, {16, -2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reader reader;
        EXPECT_TRUE(reader.read(c.text));
        expectCamera(reader.camera, c.camera);
        EXPECT_TRUE(reader.camera.dirty) << "eye and up must be derived again";
        EXPECT_EQ(reader.camera.dragMode, DragMode::Rotate);
        EXPECT_EQ(reader.camera.lastX, 12);
        EXPECT_EQ(reader.camera.lastY, 34);
        EXPECT_EQ(reader.applied, c.pairs);
    }
    Reader twice;
    twice.read(std::string(kCameraLine) + "2 1\n2 4\n");
    EXPECT_EQ(twice.controls[2], 4);
}

TEST(PositionReader, ShortCameraLineChangesNothing) {
    const std::string tooFew = "its first line does not hold the seven camera numbers";
    const struct {
        const char* name;
        std::string text;
        std::string reason;
    } cases[] = {
        {"empty file", "", tooFew},
        {"three numbers", "0.5 1.25 -12\n", tooFew},
        {"six numbers, then pairs", "0.5 1.25 -12 0.75 1 2\n", tooFew},
        {"a word among the seven", "0.5 1.25 -12 x 1 2 3\n0 1\n", tooFew},
        {"a dolly too large for a float", "0.5 1.25 -1e39 0.75 1 2 3\n0 1\n",
         "the camera's dolly on its first line is too large"},
        {"an elevation too large for a float", "1e300 1.25 -12 0.75 1 2 3\n",
         "the camera's elevation on its first line is too large"},
        {"a look-at point too far for a float", "0.5 1.25 -12 0.75 1 2 -3.5e38\n",
         "the camera's look-at z on its first line is too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reader reader;
        const CameraFields before = fieldsOf(reader.camera);
        std::string reason;
        EXPECT_FALSE(reader.read(c.text, reason));
        EXPECT_EQ(reason, c.reason);
        expectCamera(reader.camera, before);
        EXPECT_FALSE(reader.camera.dirty);
        EXPECT_TRUE(reader.applied.empty());
    }
}

TEST(PositionReader, UnreadableFileChangesNothing) {
    TempDir dir;
    for (const char* path : {"missing.pos", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(path ? path : "null path");
        Reader reader;
        const CameraFields before = fieldsOf(reader.camera);
        const std::string full = path ? dir.path(path) : "";
        std::string reason;
        bool opened = true;
        EXPECT_FALSE(readPositionFile(path ? full.c_str() : nullptr, reader.camera, kControlCount,
                                      reader.setter(), opened, reason));
        EXPECT_FALSE(opened);
        EXPECT_EQ(reason, path ? "No such file or directory" : "no file name given");
        expectCamera(reader.camera, before);
        EXPECT_FALSE(reader.camera.dirty);
        EXPECT_TRUE(reader.applied.empty());
    }
}

TEST(PositionReader, RefusedFileSaysWhy) {
    TempDir dir;
    const struct {
        const char* text;
        const char* reason;
    } files[] = {
        {"0.5 1.25 -12\n", "its first line does not hold the seven camera numbers"},
        {"0.5 1.25 -12 0.75 1e40 2 3\n", "the camera's look-at x on its first line is too large"},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.text);
        const std::string path = dir.path("refused.pos");
        writeFile(path, file.text);
        Reader reader;
        std::string reason;
        bool opened = false;
        EXPECT_FALSE(readPositionFile(path.c_str(), reader.camera, kControlCount, reader.setter(),
                                      opened, reason));
        EXPECT_TRUE(opened);
        EXPECT_EQ(reason, file.reason);
    }
}

// A value as it comes back from the file: printed with six decimals, read as a float.
float sixDecimals(double value) {
    // Ample for the values used here. A far larger double, such as 1e300, would be cut short by
    // snprintf.
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    return std::strtof(text, nullptr);
}

TEST(PositionWriter, SaveAndOpenGiveBackEveryValueToSixDecimals) {
    TempDir dir;
    const std::string path = dir.path("round.pos");
    OrbitCamera saved;
    saved.elevation = 0.123456789f;
    saved.azimuth = 4.0000004f;
    saved.dolly = -37.5000001f;
    saved.twist = 0.25f;
    saved.lookAt[0] = -1.9999996f;
    saved.lookAt[1] = 1e-7f;
    saved.lookAt[2] = 123.456789f;
    std::vector<double> values;
    for (int i = 0; i < kControlCount; ++i)
        values.push_back(i * 10.1234567 - 80.0000004);

    std::string error;
    ASSERT_TRUE(writePositionFile(path.c_str(), saved, values, error)) << error;

    Reader reader;
    std::string reason;
    bool opened = false;
    ASSERT_TRUE(readPositionFile(path.c_str(), reader.camera, kControlCount, reader.setter(),
                                 opened, reason))
        << reason;
    expectCamera(reader.camera, {sixDecimals(saved.elevation), sixDecimals(saved.azimuth),
                                 sixDecimals(saved.dolly), sixDecimals(saved.twist),
                                 sixDecimals(saved.lookAt[0]), sixDecimals(saved.lookAt[1]),
                                 sixDecimals(saved.lookAt[2])});
    ASSERT_EQ(reader.applied.size(), values.size());
    for (int i = 0; i < kControlCount; ++i) {
        EXPECT_EQ(reader.applied[i].first, i);
        EXPECT_EQ(reader.applied[i].second, static_cast<double>(sixDecimals(values[i])));
        EXPECT_NEAR(reader.applied[i].second, values[i], 1e-5);
    }
}

TEST(PositionWriter, WritesTheCameraLineThenOneLinePerControl) {
    TempDir dir;
    const std::string path = dir.path("exact.pos");
    std::string error;
    ASSERT_TRUE(writePositionFile(path.c_str(), OrbitCamera(), {0.0, 1.5, -2.25, 1e6 / 3}, error))
        << error;
    EXPECT_EQ(readFile(path), "0.200000 3.141593 -20.000000 0.000000 0.000000 0.000000 0.000000\n"
                              "0 0.000000\n"
                              "1 1.500000\n"
                              "2 -2.250000\n"
                              "3 333333.333333\n");
}

TEST(PositionWriter, FailedSaveKeepsTheOldFileAndLeavesNoTemporary) {
    enum class Failure { MissingDirectory, UnderARegularFile, WriteError };
    const struct {
        const char* name;
        Failure failure;
    } cases[] = {
        {"missing directory", Failure::MissingDirectory},
        {"under a regular file", Failure::UnderARegularFile},
        {"write error part way", Failure::WriteError},
    };
    const std::string oldText = "0.1 0.2 0.3 0.4 0.5 0.6 0.7\n0 1.0\n";
    const std::vector<double> values(kControlCount, 2.5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeFile(dir.path("old.pos"), oldText);
        std::string target = dir.path("old.pos");
        if (c.failure == Failure::MissingDirectory)
            target = dir.path("missing/new.pos");
        if (c.failure == Failure::UnderARegularFile)
            target = dir.path("old.pos/new.pos");

        std::string error;
        bool saved = false;
        {
            std::optional<FileSizeLimit> limit;
            if (c.failure == Failure::WriteError)
                limit.emplace(40);
            saved = writePositionFile(target.c_str(), OrbitCamera(), values, error);
        }
        EXPECT_FALSE(saved);
        EXPECT_FALSE(error.empty()) << "the caller needs a reason to show";
        EXPECT_EQ(readFile(dir.path("old.pos")), oldText);
        EXPECT_EQ(dir.names(), std::set<std::string>{"old.pos"});
    }
}

TEST(PositionWriter, SaveOverAnExistingFileReplacesIt) {
    TempDir dir;
    const std::string path = dir.path("pose.pos");
    writeFile(path, std::string(2000, '9') + "\n");
    std::string error;
    ASSERT_TRUE(writePositionFile(path.c_str(), OrbitCamera(), {4.0}, error)) << error;
    EXPECT_EQ(readFile(path), "0.200000 3.141593 -20.000000 0.000000 0.000000 0.000000 0.000000\n"
                              "0 4.000000\n");
    EXPECT_EQ(dir.names(), std::set<std::string>{"pose.pos"});
}

} // namespace
