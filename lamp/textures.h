// The six texture images of the room and the lamp: read once at start-up,
// kept for the life of the process, handed to OpenGL before each textured item.
#pragma once

#include <cstdint>
#include <string>

// Slots in loading order.
enum TextureId {
    WoodTexture,
    MonsterTexture,
    OldManTexture,
    NemoTexture,
    FrontTexture,
    SteelTexture,
    TextureCount
};

struct TextureSlot {
    const char* fileName;   // read from the working directory, else from the data folder
    unsigned char* pixels;  // RGB rows as loadBmp24 gives them; null when unusable
    int32_t side;           // pixels per side: the loaded height once read
    int32_t uploadSide;     // pixels per side handed to OpenGL
    bool usable;            // false: the texture's surfaces are drawn untextured
    unsigned int glName;    // texture object, generated on first use; 0 before
    std::string path;       // the file read, as found; empty while unusable
};

// Reads the six files with loadBmp24 and checks that each is square and at least
// as large as its upload side (the rug takes its upload side from its file and
// needs a power of two). Each file is read from the working directory, or from
// the program's data folder when the working directory has none of that name.
// Only warns: each file that fails is named once on standard error with the
// reason and its slot marked unusable. Makes no OpenGL call, so it runs before any window
// exists. A second call starts again from the initial table.
void loadTextures();
// The same with the given data folder instead of the program's own (none when empty).
void loadTextures(const std::string& dataFolder);

// Binds the slot's texture object, uploads its image at the upload side, sets
// linear minifying and magnifying filters and enables GL_TEXTURE_2D. For an
// unusable slot it does nothing and returns false, so texturing stays off.
// The upload is repeated on every call.
bool useTexture(TextureId id);

// Disables GL_TEXTURE_2D after a textured item.
void endTexture();

const TextureSlot& textureSlot(TextureId id);

// The file name the slot reads ("wood.bmp"), known before anything is loaded.
const char* textureFileName(TextureId id);
