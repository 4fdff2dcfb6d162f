// The .pov file: its textures copied beside it, then the scene text.
#include "export/pov/pov_file.h"

#include "common/safe_file_writer.h"
#include "common/save_commit.h"
#include "common/save_target.h"
#include "common/write_all.h"
#include "export/pov/pov_scene.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <utility>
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

// Whether the writer of path opened; false, with "cannot write PATH: reason" in error, when not.
bool opened(const SafeFileWriter& writer, const fs::path& path, std::string& error) {
    std::string reason;
    if (writer.opened(reason))
        return true;
    error = "cannot write " + path.string() + ": " + reason;
    return false;
}

bool writeAndCommit(SafeFileWriter& writer, const fs::path& path, const Bytes& bytes,
                    std::string& error) {
    std::string reason;
    if (!writeAll(writer.stream(), bytes.data(), bytes.size(), reason)) {
        error = "cannot write " + path.string() + ": " + reason;
        writer.abandon();
        return false;
    }
    return commitSave(writer, path.string(), error);
}

// Saves bytes as path; false with the system's reason.
bool writeWhole(const fs::path& path, const Bytes& bytes, std::string& reason) {
    SafeFileWriter writer(path.c_str());
    return writer.opened(reason) &&
           writeAll(writer.stream(), bytes.data(), bytes.size(), reason) && writer.commit(reason);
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

// Copies source to target unless target is that file or holds its bytes already;
// placed: whether the copy was made.
bool placeOnce(const fs::path& source, const fs::path& target, bool& placed, std::string& error) {
    std::error_code ignored;
    if (fs::equivalent(source, target, ignored))
        return true;
    Bytes bytes, present;
    if (!readWhole(source, bytes)) {
        error = "cannot read the texture " + source.string();
        return false;
    }
    if (fs::exists(fs::symlink_status(target, ignored))) {
        if (readWhole(target, present) && present == bytes)
            return true;
        const char* what = fs::is_directory(target, ignored) ? "a directory" : "another file";
        error = "cannot put the texture beside the scene: " + target.string() +
                " is there already and is " + what +
                " (move it, or write the scene elsewhere)";
        return false;
    }
    std::string reason;
    if (!writeWhole(target, bytes, reason)) {
        error = "cannot copy the texture " + source.string() + " to " + target.string() + ": " +
                reason;
        return false;
    }
    placed = true;
    return true;
}

// Removes the copies placed, and forgets them as placed in the run.
void removeCopies(std::vector<PlacedCopy>& copies, std::set<std::string>& runPlaced) {
    std::error_code ignored;
    for (const PlacedCopy& copy : copies) {
        fs::remove(copy.path, ignored);
        runPlaced.erase(copy.pair);
    }
    copies.clear();
}

// The copies one scene placed, removed again unless the scene is written.
class PlacedCopies {
public:
    explicit PlacedCopies(std::set<std::string>& runPlaced) : runPlaced(runPlaced) {}
    void add(const std::string& pair, const fs::path& copy) {
        copies.push_back({pair, copy.string()});
    }
    // The scene is written: its copies handed to kept.
    void keepIn(std::vector<PlacedCopy>& kept) { kept.swap(copies); }
    ~PlacedCopies() { removeCopies(copies, runPlaced); }

private:
    std::set<std::string>& runPlaced;  // the run's copies placed or found
    std::vector<PlacedCopy> copies;
};

// Puts the texture file beside the scene, unless the run has it there already;
// copy: its path.
bool placeBeside(const PovTextureSource& texture, const fs::path& folder, fs::path* copy,
                 std::set<std::string>& runPlaced, PlacedCopies& placedForScene,
                 std::string& error) {
    const fs::path source = absoluteOrAsGiven(texture.path).lexically_normal();
    const fs::path target = (folder / texture.fileName).lexically_normal();
    *copy = target;
    const std::string pair = source.string() + "\n" + target.string();
    if (runPlaced.count(pair))
        return true;
    bool placed = false;
    if (!placeOnce(source, target, placed, error))
        return false;
    runPlaced.insert(pair);
    if (placed)
        placedForScene.add(pair, target);
    return true;
}

// Mean colour of a loaded image, each channel 0..1.
PovTexture averageColourOf(const PovTextureSource& texture) {
    PovTexture mean;
    double sum[3] = {0, 0, 0};
    const size_t count = static_cast<size_t>(texture.side) * static_cast<size_t>(texture.side);
    for (size_t i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c)
            sum[c] += texture.pixels[i * 3 + c];
    for (int c = 0; c < 3; ++c)
        mean.averageColour[c] = count ? static_cast<float>(sum[c] / count / 255.0) : 1.0f;
    return mean;
}

} // namespace

PovSceneFiles::PovSceneFiles(std::vector<PovTextureSource> runTextures)
    : textures(std::move(runTextures)) {}

const float* PovSceneFiles::averageColour(int slot) {
    auto known = averages.find(slot);
    if (known == averages.end())
        known = averages.emplace(slot, averageColourOf(textures[size_t(slot)])).first;
    return known->second.averageColour;
}

// How the scene names a copy: by its absolute path, or by its name alone (said once a run).
std::string PovSceneFiles::nameInScene(const std::string& copy) {
    if (povCanName(copy))
        return copy;
    const fs::path path(copy);
    if (!toldOfBareNames)
        std::fprintf(stderr,
                     "modeler-render: POV-Ray cannot read the name of the folder %s (it holds "
                     "characters beyond ASCII): the scene names its textures without their "
                     "folder, so render it from that folder\n",
                     path.parent_path().c_str());
    toldOfBareNames = true;
    return path.filename().string();
}

std::string povTextureFolder(const std::string& path) {
    if (path != kStandardOutputName && !writtenInPlace(findSaveTarget(path).kind))
        return absoluteOrAsGiven(path).parent_path().string();
    std::error_code noFolder;
    const fs::path working = fs::current_path(noFolder);
    return noFolder ? std::string(".") : working.string();
}

std::vector<std::string> povTextureCopies(const std::string& path,
                                          const std::vector<std::string>& fileNames) {
    const fs::path folder = povTextureFolder(path);
    std::vector<std::string> copies;
    for (const std::string& fileName : fileNames)
        copies.push_back((folder / fileName).string());
    return copies;
}

bool PovSceneFiles::write(SafeFileWriter& scene, const std::string& path,
                          const SceneCapture& capture, std::string& error) {
    lastCopies.clear();  // the scene before is in place: its copies stay
    std::set<int> used;
    for (const CapturedShape& shape : capture.shapes)
        if (shape.texture >= 0 && size_t(shape.texture) < textures.size())
            used.insert(shape.texture);

    // The scene's own file first: a name that cannot be written leaves no copies behind.
    if (!opened(scene, path, error))
        return false;
    const fs::path folder = povTextureFolder(path);
    std::vector<PovTexture> sceneTextures(textures.size());
    PlacedCopies placedForScene(placed);
    for (int id : used) {
        const PovTextureSource& texture = textures[size_t(id)];
        if (texture.path.empty() || !texture.pixels)
            continue;
        fs::path copy;
        if (!placeBeside(texture, folder, &copy, placed, placedForScene, error)) {
            scene.abandon();
            return false;
        }
        sceneTextures[size_t(id)].path = nameInScene(copy.string());
        const float* mean = averageColour(id);
        std::copy(mean, mean + 3, sceneTextures[size_t(id)].averageColour);
    }

    const std::string text = povSceneText(capture, sceneTextures);
    if (!writeAndCommit(scene, path, Bytes(text.begin(), text.end()), error))
        return false;
    placedForScene.keepIn(lastCopies);
    return true;
}

void PovSceneFiles::removeLastCopies() { removeCopies(lastCopies, placed); }
