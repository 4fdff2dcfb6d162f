// Finding texture files in the working directory and the program's data folder.
#include "lamp/texture_search.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Whether anything of that name is there; a dangling link counts, as it is there to be named.
bool entryExists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

}  // namespace

TextureSource findTextureFile(const std::string& fileName, const std::string& dataFolder) {
    if (entryExists(fileName))
        return {TextureOrigin::WorkingDirectory, fileName};
    if (!dataFolder.empty()) {
        std::string installed = (fs::path(dataFolder) / fileName).string();
        if (entryExists(installed))
            return {TextureOrigin::DataFolder, installed};
    }
    return {TextureOrigin::Missing, {}};
}

std::string dataFolderOf(const std::string& executablePath) {
    fs::path folder = fs::path(executablePath).parent_path();
    if (folder.empty())
        return {};
    // The build system gives the data folder relative to the installed bin folder.
    return (folder / MODELER_DATA_FROM_BIN).lexically_normal().string();
}

std::string programDataFolder() {
    std::error_code error;
    fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return dataFolderOf(executable.string());
}
