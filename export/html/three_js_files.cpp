// Reading the three.js files whole, each checked against a size no script of
// the package comes near.
#include "export/html/three_js_files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr long kLargestFile = 64L * 1024 * 1024;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Opens a regular file for reading; a pipe or device is refused, never waited on.
std::FILE* openRegularFile(const std::string& path, std::string& reason) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat status {};
    if (fd < 0 || fstat(fd, &status) != 0) {
        reason = std::strerror(errno);
        if (fd >= 0)
            close(fd);
        return nullptr;
    }
    if (!S_ISREG(status.st_mode)) {
        reason = S_ISDIR(status.st_mode) ? "a folder, not a file" : "not a regular file";
        close(fd);
        return nullptr;
    }
    std::FILE* file = fdopen(fd, "rb");
    if (!file) {
        reason = std::strerror(errno);
        close(fd);
    }
    return file;
}

bool readWhole(const std::string& path, std::string& text, std::string& reason) {
    std::unique_ptr<std::FILE, FileCloser> file(openRegularFile(path, reason));
    if (!file)
        return false;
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

ThreeJsLocation threeJsTree(const std::string& folder, const std::string& remedy) {
    ThreeJsLocation location;
    location.folder = folder;
    location.licence = folder + "/LICENSE";
    if (!remedy.empty())
        location.remedy = remedy;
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
        bool usable = readWhole(file.path, *file.text, reason);
        if (usable && file.script && file.text->empty()) {
            reason = "empty";
            usable = false;
        }
        if (!usable) {
            error = "three.js is missing: cannot read " + file.path + " (" + reason + "); " +
                    location.remedy;
            return false;
        }
        if (file.script && endsScriptElement(*file.text)) {
            error = file.path + " holds \"</script\", which a page cannot hold in a script";
            return false;
        }
    }
    return true;
}
