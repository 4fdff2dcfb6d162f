// Texture upload under a real GL context: each usable slot is uploaded at its
// upload side on every use, with linear filters; an unusable one leaves
// texturing off.
#include "image/bmp.h"
#include "lamp/textures.h"
#include "support/gl_window.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include "support/test_files.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

Bytes patternImage(int32_t side) {
    Bytes pixels(static_cast<size_t>(side) * side * 3);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<unsigned char>((i * 13 + i / 997 + side) & 0xFF);
    return pixels;
}

GLint boundLevelParameter(GLenum name) {
    GLint value = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, name, &value);
    return value;
}

GLint boundParameter(GLenum name) {
    GLint value = -1;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

// The texels of the bound texture, read back as packed RGB rows.
Bytes boundTexels(int side) {
    Bytes texels(static_cast<size_t>(side) * side * 3);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}

class TexturesGlTest : public ::testing::Test {
protected:
    void writeTexture(const char* name, int32_t side) {
        std::string error;
        ASSERT_TRUE(saveBmp24(name, side, side, patternImage(side).data(), error)) << error;
    }
    TempDir workDir;
    WorkingDirectory inWorkDir{workDir.dir()};
};

TEST_F(TexturesGlTest, UploadsEachUsableSlotAtItsUploadSide) {
    // A 256 rug, a wood file larger than its upload, and no steel at all.
    writeTexture("wood.bmp", 512);
    writeTexture("monster.bmp", 256);
    writeTexture("old_man.bmp", 256);
    writeTexture("nemo.bmp", 512);
    writeTexture("front.bmp", 512);
    ::testing::internal::CaptureStderr();
    loadTextures("");  // no data folder, so that the steel stays missing
    ::testing::internal::GetCapturedStderr();

    TestGlWindow window(64, 64);
    struct Upload {
        TextureId id;
        int side;
    };
    const Upload uploads[] = {{WoodTexture, 256}, {MonsterTexture, 256}, {OldManTexture, 256},
                              {NemoTexture, 512}, {FrontTexture, 512}};
    for (const Upload& u : uploads) {
        SCOPED_TRACE(textureSlot(u.id).fileName);
        glDisable(GL_TEXTURE_2D);
        ASSERT_TRUE(useTexture(u.id));
        EXPECT_EQ(boundLevelParameter(GL_TEXTURE_WIDTH), u.side);
        EXPECT_EQ(boundLevelParameter(GL_TEXTURE_HEIGHT), u.side);
        EXPECT_EQ(boundLevelParameter(GL_TEXTURE_INTERNAL_FORMAT), 3) << "three components, as requested";
        EXPECT_EQ(boundParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
        EXPECT_EQ(boundParameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        const Bytes texels = boundTexels(u.side);
        EXPECT_TRUE(std::equal(texels.begin(), texels.end(), textureSlot(u.id).pixels))
            << "the texture holds other bytes than the first rows of the buffer";
        endTexture();
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    // Every use uploads again, whatever the texture object held meanwhile.
    ASSERT_TRUE(useTexture(MonsterTexture));
    const unsigned char tiny[4 * 4 * 3] = {};
    glTexImage2D(GL_TEXTURE_2D, 0, 3, 4, 4, 0, GL_RGB, GL_UNSIGNED_BYTE, tiny);
    ASSERT_EQ(boundLevelParameter(GL_TEXTURE_WIDTH), 4);
    ASSERT_TRUE(useTexture(MonsterTexture));
    EXPECT_EQ(boundLevelParameter(GL_TEXTURE_WIDTH), 256);
    endTexture();

    // The missing steel leaves texturing off and the binding alone.
    GLint boundBefore = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundBefore);
    EXPECT_FALSE(useTexture(SteelTexture));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    GLint boundAfter = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundAfter);
    EXPECT_EQ(boundAfter, boundBefore);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

} // namespace
