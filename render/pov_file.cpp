// The .pov file: its textures copied beside it, then the scene text.
#include "render/pov_file.h"

#include "common/safe_file_writer.h"
#include "common/save_target.h"
#include "lamp/textures.h"
#include "render/pov_scene.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<char>;

// Reads a plain file whole; anything else (a folder, a pipe, a device) is not read,
// since reading it could wait for ever or fail in the middle.
bool readWhole(const fs::path& path, Bytes& bytes) {
    std::error_code failed;
    if (!fs::is_regular_file(path, failed))
        return false;
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in)
        return false;
    bytes.clear();
    char block[1 << 16];
    for (size_t got; (got = std::fread(block, 1, sizeof block, in)) > 0;)
        bytes.insert(bytes.end(), block, block + got);
    const bool whole = !std::ferror(in);
    std::fclose(in);
    return whole;
}

bool opened(const SafeFileWriter& writer, const fs::path& path, std::string* error) {
    if (writer.stream())
        return true;
    *error = "cannot write " + path.string() + ": " + writer.error();
    return false;
}

bool writeAndCommit(SafeFileWriter& writer, const fs::path& path, const Bytes& bytes,
                    std::string* error) {
    // The reason of a failed write is known only right after it (a full disk, a full device).
    if (!bytes.empty() &&
        std::fwrite(bytes.data(), 1, bytes.size(), writer.stream()) != bytes.size()) {
        *error = "cannot write " + path.string() + ": " + std::strerror(errno);
        writer.abandon();
        return false;
    }
    if (!writer.commit()) {
        *error = "cannot write " + path.string() + ": " + writer.error();
        return false;
    }
    return true;
}

bool writeWhole(const fs::path& path, const Bytes& bytes, std::string* error) {
    SafeFileWriter writer(path.c_str());
    return opened(writer, path, error) && writeAndCommit(writer, path, bytes, error);
}

// A path that cannot be made absolute (no working folder) stays as given.
fs::path absoluteOrAsGiven(const fs::path& path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    return error ? path : absolute;
}

// POV-Ray 3.7 reads every byte above 127 of a file name as a space, wherever it
// comes from, so a path that holds one can only be named relative to its folder.
bool povCanName(const std::string& path) {
    return std::none_of(path.begin(), path.end(),
                        [](char c) { return static_cast<unsigned char>(c) > 127; });
}

// What a run has done already: the copies it placed or found beside its scenes,
// and the images' mean colours, so that a sequence does each once.
struct Done {
    std::set<std::string> placed;                         // "source\ntarget"
    std::map<const unsigned char*, PovTexture> averages;  // by the pixels, loaded once a run
    bool toldOfBareNames = false;
};

Done& done() {
    static Done instance;
    return instance;
}

// Mean colour of a loaded image, each channel 0..1.
void averageColour(const TextureSlot& slot, float mean[3]) {
    const auto known = done().averages.find(slot.pixels);
    if (known != done().averages.end()) {
        std::copy(known->second.averageColour, known->second.averageColour + 3, mean);
        return;
    }
    double sum[3] = {0, 0, 0};
    const size_t count = static_cast<size_t>(slot.side) * static_cast<size_t>(slot.side);
    for (size_t i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c)
            sum[c] += slot.pixels[i * 3 + c];
    for (int c = 0; c < 3; ++c)
        mean[c] = count ? static_cast<float>(sum[c] / count / 255.0) : 1.0f;
    std::copy(mean, mean + 3, done().averages[slot.pixels].averageColour);
}

// Copies source to target unless target is that file or holds its bytes already;
// placed: whether the copy was made.
bool placeOnce(const fs::path& source, const fs::path& target, bool* placed, std::string* error) {
    std::error_code ignored;
    if (fs::equivalent(source, target, ignored))
        return true;
    Bytes bytes, present;
    if (!readWhole(source, bytes)) {
        *error = "cannot read the texture " + source.string();
        return false;
    }
    if (fs::exists(fs::symlink_status(target, ignored))) {
        if (readWhole(target, present) && present == bytes)
            return true;
        const char* what = fs::is_directory(target, ignored) ? "a directory" : "another file";
        *error = "cannot put the texture beside the scene: " + target.string() +
                 " is there already and is " + what +
                 " (move it, or write the scene elsewhere)";
        return false;
    }
    if (!writeWhole(target, bytes, error))
        return false;
    *placed = true;
    return true;
}

// The copies one scene placed, removed again unless the scene is written.
class PlacedCopies {
public:
    void add(const std::string& pair, const fs::path& copy) { copies.push_back({pair, copy}); }
    void keep() { copies.clear(); }
    ~PlacedCopies() {
        std::error_code ignored;
        for (const auto& [pair, copy] : copies) {
            fs::remove(copy, ignored);
            done().placed.erase(pair);
        }
    }

private:
    std::vector<std::pair<std::string, fs::path>> copies;
};

// Puts the texture file beside the scene, unless it is there already; copy: its path.
bool placeBeside(const TextureSlot& slot, const fs::path& folder, fs::path* copy,
                 PlacedCopies& placedForScene, std::string* error) {
    const fs::path source = absoluteOrAsGiven(slot.path).lexically_normal();
    const fs::path target = (folder / slot.fileName).lexically_normal();
    *copy = target;
    const std::string pair = source.string() + "\n" + target.string();
    if (done().placed.count(pair))
        return true;
    bool placed = false;
    if (!placeOnce(source, target, &placed, error))
        return false;
    done().placed.insert(pair);
    if (placed)
        placedForScene.add(pair, target);
    return true;
}

// How the scene names a copy: by its absolute path, or by its name alone (said once a run).
std::string nameInScene(const fs::path& copy) {
    if (povCanName(copy.string()))
        return copy.string();
    if (!done().toldOfBareNames)
        std::fprintf(stderr,
                     "modeler-render: POV-Ray cannot read the name of the folder %s (it holds "
                     "characters beyond ASCII): the scene names its textures without their "
                     "folder, so render it from that folder\n",
                     copy.parent_path().c_str());
    done().toldOfBareNames = true;
    return copy.filename().string();
}

} // namespace

std::string povTextureFolder(const std::string& path) {
    if (path != kStandardOutputName && !writtenInPlace(findSaveTarget(path).kind))
        return absoluteOrAsGiven(path).parent_path().string();
    std::error_code noFolder;
    const fs::path working = fs::current_path(noFolder);
    return noFolder ? std::string(".") : working.string();
}

std::vector<std::string> povTextureCopies(const std::string& path) {
    const fs::path folder = povTextureFolder(path);
    std::vector<std::string> copies;
    for (int id = 0; id < TextureCount; ++id)
        copies.push_back((folder / textureFileName(static_cast<TextureId>(id))).string());
    return copies;
}

bool writePovFile(SafeFileWriter& scene, const std::string& path, const SceneCapture& capture,
                  std::string* error) {
    std::set<int> used;
    for (const CapturedShape& shape : capture.shapes)
        if (shape.texture >= 0 && shape.texture < TextureCount)
            used.insert(shape.texture);

    // The scene's own file first: a name that cannot be written leaves no copies behind.
    if (!opened(scene, path, error))
        return false;
    const fs::path folder = povTextureFolder(path);
    std::vector<PovTexture> textures(TextureCount);
    PlacedCopies placed;
    for (int id : used) {
        const TextureSlot& slot = textureSlot(static_cast<TextureId>(id));
        if (!slot.usable || slot.path.empty())
            continue;
        fs::path copy;
        if (!placeBeside(slot, folder, &copy, placed, error)) {
            scene.abandon();
            return false;
        }
        textures[id].path = nameInScene(copy);
        averageColour(slot, textures[id].averageColour);
    }

    const std::string text = povSceneText(capture, textures);
    if (!writeAndCommit(scene, path, Bytes(text.begin(), text.end()), error))
        return false;
    placed.keep();
    return true;
}
