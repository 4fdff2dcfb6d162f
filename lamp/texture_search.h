// Where the program finds a texture file: in the working directory first, else
// in its data folder, which lies at a fixed place relative to the executable so
// that an install works under any prefix and after it was moved.
#pragma once

#include <string>

enum class TextureOrigin {
    WorkingDirectory,  // an entry of that name is in the working directory
    DataFolder,        // none there, but one in the data folder
    Missing            // in neither
};

struct TextureSource {
    TextureOrigin origin;
    std::string path;  // the file to read: the bare name, or in the data folder; empty when missing
};

// Any entry of that name in the working directory wins, even one that cannot be
// read (a broken link, a bad file), so that the user's own file is the one named
// in messages; only a name missing there is looked for in the data folder.
// An empty data folder means none is known.
TextureSource findTextureFile(const std::string& fileName, const std::string& dataFolder);

// The data folder of the executable at the given path: <its folder>/../share/vandrel-modeler
// in the standard layout, normalised. Empty for a path without a folder.
std::string dataFolderOf(const std::string& executablePath);

// The running program's data folder, found from /proc/self/exe; empty when that
// cannot be read.
std::string programDataFolder();
