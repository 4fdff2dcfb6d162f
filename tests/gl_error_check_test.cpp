// The OpenGL error check of strict runs, in a real offscreen context: an
// error is named once and then taken, a clean draw reports none.
#include "render/gl_error_check.h"
#include "render/offscreen_context.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>

namespace {

TEST(GlErrorCheck, NamesEachPendingErrorAndTakesThem) {
    OffscreenContext context;
    std::string error;
    ASSERT_TRUE(context.open(8, 8, &error)) << error;
    EXPECT_FALSE(takeGlErrors(&error));

    glEnable(0x7fff);  // no such capability
    ASSERT_TRUE(takeGlErrors(&error));
    EXPECT_EQ(error, "GL_INVALID_ENUM");
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();  // nothing pushed
    ASSERT_TRUE(takeGlErrors(&error));
    EXPECT_EQ(error, "GL_STACK_UNDERFLOW");
    EXPECT_FALSE(takeGlErrors(&error)) << "the error was taken";

    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_FALSE(takeGlErrors(&error));
}

} // namespace
