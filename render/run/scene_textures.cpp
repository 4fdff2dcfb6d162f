// The texture table of lamp/ handed to the formats, which do not know it.
#include "render/run/scene_textures.h"

#include "lamp/texture_search.h"
#include "lamp/textures.h"

// Collects the names by ascending id, so the entry at index i belongs to slot i.
std::vector<std::string> textureFileNames() {
    std::vector<std::string> names;
    for (int id = 0; id < TextureCount; ++id)
        names.push_back(textureFileName(static_cast<TextureId>(id)));
    return names;
}

std::vector<TextureFileRead> textureFilesRead() {
    const std::string dataFolder = programDataFolder();
    std::vector<TextureFileRead> files;
    for (const std::string& name : textureFileNames()) {
        const TextureSource source = findTextureFile(name, dataFolder);
        if (source.origin != TextureOrigin::Missing)
            files.push_back({name, source.path});
    }
    return files;
}

std::vector<PovTextureSource> povTextureSources() {
    std::vector<PovTextureSource> sources;
    for (int id = 0; id < TextureCount; ++id) {
        const TextureSlot& slot = textureSlot(static_cast<TextureId>(id));
        PovTextureSource source;
        source.fileName = slot.fileName;
        // An unusable slot is still added, with its file name alone; leaving it out would shift
        // every later texture away from the index of its slot.
        if (slot.usable) {
            source.path = slot.path;
            source.pixels = slot.pixels;
            source.side = slot.side;
        }
        sources.push_back(source);
    }
    return sources;
}
