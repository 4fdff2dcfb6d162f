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
    ASSERT_TRUE(context.openForSamples(4, 4, 1, &reason)) << reason;

    EXPECT_FALSE(anyGlErrorSeen());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(takeGlErrors(0));
    EXPECT_FALSE(anyGlErrorSeen()) << "a clean frame is no error";

    // Mesa keeps the first error until it is read, so each frame makes one.
    glEnable(0x1234);  // GL_INVALID_ENUM
    EXPECT_FALSE(takeGlErrors(3)) << "only out of memory is the caller's failure";
    glLineWidth(-1);  // GL_INVALID_VALUE
    EXPECT_FALSE(takeGlErrors(4));
    glEnable(0x1234);  // both again, in later frames
    EXPECT_FALSE(takeGlErrors(5));
    glLineWidth(-1);
    EXPECT_FALSE(takeGlErrors(6));
    const std::string errors = testing::internal::GetCapturedStderr();

    EXPECT_EQ(errors,
              "modeler-render: OpenGL error 0x0500 (GL_INVALID_ENUM) while drawing frame 3\n"
              "modeler-render: OpenGL error 0x0501 (GL_INVALID_VALUE) while drawing frame 4\n");
    EXPECT_TRUE(anyGlErrorSeen());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "the flags were cleared";
}

} // namespace
