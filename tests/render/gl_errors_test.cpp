// OpenGL errors in modeler-render's offscreen context: each distinct error is
// named once on standard error, out of memory is left to the caller, and the
// run remembers that it met an error.
#include "render/gl/gl_errors.h"
#include "render/gl/offscreen_context.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>

namespace {

TEST(GlErrors, EachDistinctErrorIsNamedOnceAndRemembered) {
    OffscreenContext context;
    std::string reason;
    ASSERT_TRUE(context.openForSamples(4, 4, 1, reason)) << reason;

    GlErrorLog log;
    EXPECT_FALSE(log.anySeen());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(log.readErrors(0));
    EXPECT_FALSE(log.anySeen()) << "a clean frame is no error";

    // Mesa keeps the first error until it is read, so each frame makes one.
    glEnable(0x1234);  // GL_INVALID_ENUM
    EXPECT_FALSE(log.readErrors(3)) << "only out of memory is the caller's failure";
    glLineWidth(-1);  // GL_INVALID_VALUE
    EXPECT_FALSE(log.readErrors(4));
    glEnable(0x1234);  // both again, in later frames
    EXPECT_FALSE(log.readErrors(5));
    glLineWidth(-1);
    EXPECT_FALSE(log.readErrors(6));
    const std::string errors = testing::internal::GetCapturedStderr();

    EXPECT_EQ(errors,
              "modeler-render: OpenGL error 0x0500 (GL_INVALID_ENUM) while drawing frame 3\n"
              "modeler-render: OpenGL error 0x0501 (GL_INVALID_VALUE) while drawing frame 4\n");
    EXPECT_TRUE(log.anySeen());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "the flags were cleared";

    // Each run's log is its own: another one names an error the first has met.
    GlErrorLog another;
    glEnable(0x1234);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(another.readErrors(7));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "modeler-render: OpenGL error 0x0500 (GL_INVALID_ENUM) while drawing frame 7\n");
    EXPECT_TRUE(another.anySeen());
}

} // namespace
