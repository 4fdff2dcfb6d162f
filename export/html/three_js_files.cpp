// Reading the three.js files whole, each checked against a size no script of
// the package comes near.
#include "export/html/three_js_files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr long kLargestFile = 64L * 1024 * 1024;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

bool readWhole(const std::string& path, std::string& text, std::string& reason) {
    errno = 0;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        reason = std::strerror(errno ? errno : ENOENT);
        return false;
    }
    long size = -1;
    if (std::fseek(file.get(), 0, SEEK_END) == 0)
        size = std::ftell(file.get());
    if (size < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) {
        reason = "not a file that can be read";
        return false;
    }
    if (size > kLargestFile) {
        reason = "larger than 64 MiB";
        return false;
    }
    text.resize(size_t(size));
    if (size > 0 && std::fread(&text[0], 1, size_t(size), file.get()) != size_t(size)) {
        reason = std::ferror(file.get()) ? std::strerror(errno ? errno : EIO) : "shorter than it was";
        return false;
    }
    return true;
}

// Whether the script holds "</script" in any case: it would end the page's element.
bool endsScriptElement(const std::string& script) {
    std::string lower(script.size(), ' ');
    std::transform(script.begin(), script.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return lower.find("</script") != std::string::npos;
}

} // namespace

ThreeJsLocation threeJsTree(const std::string& folder) {
    ThreeJsLocation location;
    location.folder = folder;
    location.licence = folder + "/LICENSE";
    return location;
}

bool readThreeJsFiles(const ThreeJsLocation& location, ThreeJsFiles& files, std::string& error) {
    const struct {
        std::string path;
        std::string* text;
        bool script;
    } wanted[] = {
        {location.folder + "/build/three.min.js", &files.library, true},
        {location.folder + "/examples/js/loaders/GLTFLoader.js", &files.gltfLoader, true},
        {location.folder + "/examples/js/controls/OrbitControls.js", &files.orbitControls, true},
        {location.licence, &files.licence, false},
    };
    for (const auto& file : wanted) {
        std::string reason;
        if (!readWhole(file.path, *file.text, reason)) {
            error = "three.js is missing: cannot read " + file.path + " (" + reason +
                    "); install the Debian package " + kThreeJsPackage;
            return false;
        }
        if (file.script && endsScriptElement(*file.text)) {
            error = file.path + " holds \"</script\", which a page cannot hold in a script";
            return false;
        }
    }
    return true;
}
