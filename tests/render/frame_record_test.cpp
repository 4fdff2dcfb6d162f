// A frame record's bytes, as a worker sends them: every part read back as it
// was, and bytes cut short, lengthened or holding counts beyond them refused.
// The run's choice of block sizes, and the default number of workers.
#include "render/run/frame_record.h"
#include "render/run/frame_workers.h"
#include "render/run/job_count.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A record with every part, and numbers whose every bit counts.
FrameRecord fullRecord() {
    FrameRecord record;
    record.frame = 41;
    record.hasPicture = true;
    record.width = 3;
    record.height = 2;
    for (int i = 0; i < 3 * 2 * 3; ++i)
        record.pixels.push_back(static_cast<unsigned char>(i * 13));
    record.hasPng = true;
    record.png = {0x89, 'P', 'N', 'G', 0, 255};
    record.hasRayScene = true;
    record.rayScene = std::string("KVQ-raytracer 1.0\n\0after a zero", 31);
    record.hasCapture = true;
    CapturedShape quad;
    quad.kind = CapturedKind::Quad;
    quad.argCount = 2;
    quad.args[0] = 0.1;
    quad.args[8] = -1e300;
    quad.quad.resize(4);
    quad.quad[3].texCoord[1] = 0.7;
    quad.group = "room";
    quad.part = "rug";
    quad.worldFromShape[15] = 1.0 / 3.0;
    quad.material.emission[2] = 0.25f;
    quad.texture = 5;
    CapturedShape sphere;
    sphere.argCount = 1;
    sphere.args[0] = 2.5;
    sphere.group = "lamp";
    sphere.part = "bulb";
    record.capture.shapes = {quad, sphere};
    CapturedLight spot;
    spot.kind = CapturedLightKind::Spot;
    spot.direction[1] = -1;
    spot.cutoffDegrees = 32.5;
    spot.exponent = 3;
    record.capture.lights = {CapturedLight(), spot};
    record.capture.camera.viewFromWorld[5] = 0.8;
    record.capture.camera.zFar = 1234.5;
    record.error = "--strict: an OpenGL error";
    return record;
}

bool sameBytes(const void* a, const void* b, size_t size) { return std::memcmp(a, b, size) == 0; }

void expectSameCapture(const SceneCapture& got, const SceneCapture& sent) {
    ASSERT_EQ(got.shapes.size(), sent.shapes.size());
    for (size_t i = 0; i < sent.shapes.size(); ++i) {
        const CapturedShape& a = got.shapes[i];
        const CapturedShape& b = sent.shapes[i];
        EXPECT_EQ(a.kind, b.kind);
        EXPECT_TRUE(sameBytes(a.args, b.args, sizeof a.args));
        EXPECT_EQ(a.argCount, b.argCount);
        ASSERT_EQ(a.quad.size(), b.quad.size());
        for (size_t v = 0; v < a.quad.size(); ++v)
            EXPECT_TRUE(sameBytes(&a.quad[v], &b.quad[v], sizeof a.quad[v]));
        EXPECT_EQ(a.group, b.group);
        EXPECT_EQ(a.part, b.part);
        EXPECT_TRUE(sameBytes(&a.worldFromShape, &b.worldFromShape, sizeof a.worldFromShape));
        EXPECT_TRUE(sameBytes(&a.material, &b.material, sizeof a.material));
        EXPECT_EQ(a.texture, b.texture);
    }
    ASSERT_EQ(got.lights.size(), sent.lights.size());
    for (size_t i = 0; i < sent.lights.size(); ++i) {
        const CapturedLight& a = got.lights[i];
        const CapturedLight& b = sent.lights[i];
        EXPECT_EQ(a.kind, b.kind);
        EXPECT_TRUE(sameBytes(a.position, b.position, sizeof a.position));
        EXPECT_TRUE(sameBytes(a.direction, b.direction, sizeof a.direction));
        EXPECT_TRUE(sameBytes(a.diffuse, b.diffuse, sizeof a.diffuse));
        EXPECT_TRUE(sameBytes(a.specular, b.specular, sizeof a.specular));
        EXPECT_EQ(a.cutoffDegrees, b.cutoffDegrees);
        EXPECT_EQ(a.exponent, b.exponent);
    }
    EXPECT_TRUE(sameBytes(&got.camera, &sent.camera, sizeof got.camera));
}

TEST(FrameRecord, EveryPartIsReadBackAsItWasSent) {
    FrameRecord withoutPixels = fullRecord();
    withoutPixels.pixels.clear();  // only PNG bytes wanted
    FrameRecord bare;
    bare.frame = 7;
    for (const FrameRecord& sent : {fullRecord(), withoutPixels, bare}) {
        const std::vector<unsigned char> bytes = encodeFrameRecord(sent);
        FrameRecord got;
        std::string error;
        ASSERT_TRUE(decodeFrameRecord(bytes.data(), bytes.size(), got, error)) << error;
        EXPECT_EQ(got.frame, sent.frame);
        EXPECT_EQ(got.hasPicture, sent.hasPicture);
        EXPECT_EQ(got.width, sent.width);
        EXPECT_EQ(got.height, sent.height);
        EXPECT_EQ(got.pixels, sent.pixels);
        EXPECT_EQ(got.hasPng, sent.hasPng);
        EXPECT_EQ(got.png, sent.png);
        EXPECT_EQ(got.hasRayScene, sent.hasRayScene);
        EXPECT_EQ(got.rayScene, sent.rayScene);
        EXPECT_EQ(got.hasCapture, sent.hasCapture);
        expectSameCapture(got.capture, sent.capture);
        EXPECT_EQ(got.error, sent.error);
    }
}

TEST(FrameRecord, DamagedBytesAreRefused) {
    const std::vector<unsigned char> whole = encodeFrameRecord(fullRecord());
    std::string error;
    FrameRecord got;
    // Every cut short, and one byte more.
    for (size_t size = 0; size < whole.size(); ++size)
        EXPECT_FALSE(decodeFrameRecord(whole.data(), size, got, error)) << size;
    std::vector<unsigned char> longer = whole;
    longer.push_back(0);
    EXPECT_FALSE(decodeFrameRecord(longer.data(), longer.size(), got, error));
    EXPECT_EQ(error, "a frame record of " + std::to_string(longer.size()) + " bytes is damaged");
    // A count beyond the bytes left: the pixels' (after frame, flag, width and height).
    std::vector<unsigned char> huge = whole;
    const size_t pixelCount = 4 + 1 + 4 + 4;
    for (size_t i = 0; i < 8; ++i)
        huge[pixelCount + i] = 0xff;
    EXPECT_FALSE(decodeFrameRecord(huge.data(), huge.size(), got, error));
    // Pixels that are not the picture's size, a flag that is neither 0 nor 1.
    FrameRecord wrongSize = fullRecord();
    wrongSize.pixels.pop_back();
    const std::vector<unsigned char> wrong = encodeFrameRecord(wrongSize);
    EXPECT_FALSE(decodeFrameRecord(wrong.data(), wrong.size(), got, error));
    std::vector<unsigned char> badFlag = whole;
    badFlag[4] = 2;
    EXPECT_FALSE(decodeFrameRecord(badFlag.data(), badFlag.size(), got, error));
}

TEST(FrameWorkersPlan, BlocksAreShortEnoughToShareOutAndTheWindowHoldsTwoRounds) {
    struct Case {
        int frames, jobs, block;
    };
    for (const Case& c : {Case{240, 6, 8}, Case{20, 6, 2}, Case{3, 3, 1}, Case{7, 2, 2},
                          Case{10000, 128, 8}, Case{2, 2, 1}}) {
        EXPECT_EQ(framesPerBlock(c.frames, c.jobs), c.block) << c.frames << " over " << c.jobs;
        EXPECT_EQ(framesDrawnAhead(c.frames, c.jobs), 2 * c.jobs * c.block);
    }
}

TEST(JobCount, OneWorkerACoreAsFarAsMemoryGoes) {
    constexpr uint64_t MB = uint64_t(1) << 20;
    struct Case {
        int cores;
        uint64_t available, perWorker;
        int jobs;
    };
    for (const Case& c : {Case{15, 16000 * MB, 100 * MB, 15}, Case{15, 450 * MB, 100 * MB, 4},
                          Case{6, 50 * MB, 100 * MB, 1}, Case{512, UINT64_MAX, 60 * MB, kMostJobs},
                          Case{0, 1000 * MB, 0, 1}})
        EXPECT_EQ(defaultJobs(c.cores, c.available, c.perWorker), c.jobs)
            << c.cores << " cores, " << c.available / MB << " MB";
}

TEST(JobCount, APoseIsOneProcessAndNoMoreWorkersThanFrames) {
    RenderOptions options;
    options.jobs = 8;
    EXPECT_EQ(workersForRun(options), 1) << "a pose";
    options.sequence = true;
    options.firstFrame = 10;
    options.lastFrame = 12;
    EXPECT_EQ(workersForRun(options), 3);
    options.lastFrame = 100;
    EXPECT_EQ(workersForRun(options), 8);
    options.jobs = 0;
    EXPECT_GE(workersForRun(options), 1);
    EXPECT_LE(workersForRun(options), usableCores());
}

TEST(JobCount, AWorkerCostsMoreForLargerAndAntialiasedPictures) {
    RenderOptions small, large, antialiased;
    large.width = 1920;
    large.height = 1080;
    antialiased = large;
    antialiased.antialias = 2;
    EXPECT_LT(workerBytes(small), workerBytes(large));
    EXPECT_LT(workerBytes(large), workerBytes(antialiased));
}

}  // namespace
