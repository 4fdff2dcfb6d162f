// Start-up loading of the texture table and its use while drawing.
#include "lamp/textures.h"

#include "image/bmp.h"

#include <GL/gl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct TextureEntry {
    const char* fileName;
    int32_t initialSide;
    int32_t uploadSide;  // 0: the side of the loaded file
};

// The texture table in loading order. Only the rug takes its upload size from its file.
constexpr TextureEntry textureTable[TextureCount] = {
    {"wood.bmp", 256, 256}, {"monster.bmp", 512, 0}, {"old_man.bmp", 256, 256},
    {"nemo.bmp", 512, 512}, {"front.bmp", 512, 512}, {"steel.bmp", 512, 512},
};

TextureSlot* slots() {
    static TextureSlot table[TextureCount] = {};
    return table;
}

// OpenGL 1.1 needs a power of two, and rows of side * 3 bytes must meet the
// default unpack alignment of 4.
bool isUploadableSide(int32_t side) { return side >= 4 && (side & (side - 1)) == 0; }

std::string sizeText(int32_t width, int32_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

// Why loadBmp24 gave nothing: the file is not there, cannot be opened, or is no
// uncompressed 24-bit BMP file.
std::string unreadableReason(const char* fileName) {
    FILE* file = std::fopen(fileName, "rb");
    if (!file) {
        if (errno == ENOENT)
            return "the file is missing from the working directory";
        return std::string("cannot open it (") + std::strerror(errno) + ")";
    }
    std::fclose(file);
    return "cannot read it as an uncompressed 24-bit BMP file";
}

// Loads one slot; returns what makes the file unusable, or nothing.
std::string loadSlot(const TextureEntry& entry, TextureSlot* slot) {
    int32_t width = 0, height = 0;
    unsigned char* pixels = loadBmp24(entry.fileName, &width, &height);
    if (!pixels)
        return unreadableReason(entry.fileName);

    slot->side = height;
    slot->uploadSide = entry.uploadSide ? entry.uploadSide : height;
    std::string problem;
    if (width != height)
        problem = "it is " + sizeText(width, height) + " pixels, not square";
    else if (height < slot->uploadSide)
        problem = "it is " + sizeText(width, height) + " pixels, smaller than " +
                  sizeText(slot->uploadSide, slot->uploadSide);
    else if (!isUploadableSide(slot->uploadSide))
        problem = "it is " + sizeText(width, height) +
                  " pixels, and its side must be a power of two of at least 4";
    if (!problem.empty()) {
        delete[] pixels;
        return problem;
    }
    slot->pixels = pixels;
    slot->usable = true;
    return {};
}

}  // namespace

void loadTextures() {
    for (int id = 0; id < TextureCount; ++id) {
        const TextureEntry& entry = textureTable[id];
        TextureSlot& slot = slots()[id];
        delete[] slot.pixels;
        slot = TextureSlot{entry.fileName,   nullptr, entry.initialSide,
                           entry.uploadSide, false,   slot.glName};
        std::string problem = loadSlot(entry, &slot);
        if (!problem.empty())
            std::fprintf(stderr,
                         "Texture \"%s\" not used: %s; its surfaces are drawn untextured.\n",
                         entry.fileName, problem.c_str());
    }
}

bool useTexture(TextureId id) {
    if (id < 0 || id >= TextureCount)
        return false;
    TextureSlot& slot = slots()[id];
    if (!slot.usable)
        return false;
    // One texture object per slot. The image is uploaded again right after every
    // bind, so the name also serves a later context that never generated it.
    if (slot.glName == 0)
        glGenTextures(1, &slot.glName);
    glBindTexture(GL_TEXTURE_2D, slot.glName);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, slot.uploadSide, slot.uploadSide, 0, GL_RGB, GL_UNSIGNED_BYTE,
                 slot.pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glEnable(GL_TEXTURE_2D);
    return true;
}

void endTexture() { glDisable(GL_TEXTURE_2D); }

const TextureSlot& textureSlot(TextureId id) {
    static const TextureSlot none = {"", nullptr, 0, 0, false, 0};
    if (id < 0 || id >= TextureCount)
        return none;
    return slots()[id];
}
