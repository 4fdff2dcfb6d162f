// Start-up loading of the texture table and its use while drawing.
#include "lamp/textures.h"

#include "common/failure.h"
#include "common/size_text.h"
#include "draw/draw_settings.h"
#include "draw/scene_observer.h"
#include "image/bmp.h"
#include "lamp/texture_search.h"

#include <GL/gl.h>

#include <cstdio>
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

// Checks the loaded image against the slot's sizes; false, with what makes it
// unusable in error, when it does not fit them.
bool sizeFits(int32_t width, int32_t height, int32_t uploadSide, std::string& error) {
    if (width != height)
        return fail(error, "it is " + sizeText(width, height) + " pixels, not square");
    if (height < uploadSide)
        return fail(error, "it is " + sizeText(width, height) + " pixels, smaller than " +
                               sizeText(uploadSide, uploadSide));
    if (!isUploadableSide(uploadSide))
        return fail(error, "it is " + sizeText(width, height) +
                               " pixels, and its side must be a power of two of at least 4");
    return true;
}

// Loads one slot from the file at path; false, with what makes the file
// unusable in error, when it cannot be used.
bool loadSlot(const TextureEntry& entry, const std::string& path, TextureSlot& slot,
              std::string& error) {
    int32_t width = 0, height = 0;
    unsigned char* pixels = nullptr;
    if (!loadBmp24(path.c_str(), width, height, pixels, error))
        return false;

    slot.side = height;
    slot.uploadSide = entry.uploadSide ? entry.uploadSide : height;
    if (!sizeFits(width, height, slot.uploadSide, error)) {
        delete[] pixels;
        return false;
    }
    slot.pixels = pixels;
    slot.usable = true;
    return true;
}

// Finds the slot's file and loads it; false, with what keeps the texture from
// use in error, when it cannot be used. A file from the data folder is named by
// its path, as the user did not put it there.
bool findAndLoadSlot(const TextureEntry& entry, const std::string& dataFolder, TextureSlot& slot,
                     std::string& error) {
    TextureSource source = findTextureFile(entry.fileName, dataFolder);
    if (source.origin == TextureOrigin::Missing)
        return fail(error, "the file is missing from the working directory" +
                               (dataFolder.empty() ? std::string() : " and from " + dataFolder));
    std::string problem;
    if (!loadSlot(entry, source.path, slot, problem))
        return fail(error, source.origin == TextureOrigin::DataFolder
                               ? source.path + ": " + problem
                               : problem);
    slot.path = source.path;
    return true;
}

// The scene observer, if one is set, learns which slot the shapes now wear.
void tellObserverOfTexture(int slot) {
    if (SceneObserver* observer = DrawSettings::instance().sceneObserver)
        observer->textureBound(slot);
}

}  // namespace

void loadTextures() { loadTextures(programDataFolder()); }

void loadTextures(const std::string& dataFolder) {
    for (int id = 0; id < TextureCount; ++id) {
        const TextureEntry& entry = textureTable[id];
        TextureSlot& slot = slots()[id];
        delete[] slot.pixels;
        slot = TextureSlot{entry.fileName,   nullptr, entry.initialSide,
                           entry.uploadSide, false,   slot.glName, {}};
        std::string problem;
        if (!findAndLoadSlot(entry, dataFolder, slot, problem))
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
    tellObserverOfTexture(id);
    return true;
}

void endTexture() {
    glDisable(GL_TEXTURE_2D);
    tellObserverOfTexture(-1);
}

const TextureSlot& textureSlot(TextureId id) {
    static const TextureSlot none = {"", nullptr, 0, 0, false, 0, {}};
    if (id < 0 || id >= TextureCount)
        return none;
    return slots()[id];
}

const char* textureFileName(TextureId id) {
    return id >= 0 && id < TextureCount ? textureTable[id].fileName : "";
}
