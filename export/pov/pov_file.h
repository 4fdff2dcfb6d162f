// A .pov file and the textures it reads. Debian's POV-Ray reads files only from
// a few folders (its working folder, the home folder, /tmp), never from the
// program's data folder, so each texture the scene uses is copied beside the
// .pov (unless that very file, or one with the same bytes, is there already)
// and the scene names the copy by its absolute path (by its name alone where
// POV-Ray cannot read that path).
#pragma once

#include "common/safe_file_writer.h"
#include "draw/scene_capture.h"
#include "export/pov/pov_material.h"

#include <map>
#include <set>
#include <string>
#include <vector>

// A texture the scenes may use, as the run has it loaded.
struct PovTextureSource {
    std::string fileName;                   // the copy's name beside the scene ("wood.bmp")
    std::string path;                       // the file read; empty: unusable, drawn untextured
    const unsigned char* pixels = nullptr;  // its RGB rows, side x side
    int side = 0;
};

// The folder the textures of a scene written to path are copied into: the
// scene's own, or the working folder when the scene goes to standard output, a
// device or a pipe (a device's folder is no place for copies).
std::string povTextureFolder(const std::string& path);

// The names of the copies a scene written to path may place, one per texture
// file name, so that no other output of the run takes one of them.
std::vector<std::string> povTextureCopies(const std::string& path,
                                          const std::vector<std::string>& fileNames);

// A texture copy placed beside a scene.
struct PlacedCopy {
    std::string pair;  // "source\ntarget"
    std::string path;  // the copy
};

// The .pov files of one run, which places each texture copy and works out each
// image's mean colour once, however many scenes it writes.
class PovSceneFiles {
public:
    // textures: by slot, as the captured shapes name them.
    explicit PovSceneFiles(std::vector<PovTextureSource> textures);

    // Writes the textures beside path, then the scene to path through scene, the
    // writer of path opened earlier (a run opens its files before it draws).
    // False, with the reason in error, when a file could not be read or written;
    // path is then left as it was, and the copies placed for this scene are
    // removed again. A file of a texture's name beside path that holds other
    // bytes is never overwritten: that is a failure. Only warns, on standard
    // error and once a run, when POV-Ray cannot read the copies' folder by name.
    bool write(SafeFileWriter& scene, const std::string& path, const SceneCapture& capture,
               std::string& error);

    // Removes the copies the last write() placed (none it found there already),
    // for a scene that is not put in place after all; the next write() keeps them.
    void removeLastCopies();

private:
    const float* averageColour(int slot);
    std::string nameInScene(const std::string& copy);

    std::vector<PovTextureSource> textures;
    std::set<std::string> placed;          // "source\ntarget" of the copies placed or found
    std::vector<PlacedCopy> lastCopies;    // placed by the last write()
    std::map<int, PovTexture> averages;    // by slot
    bool toldOfBareNames = false;
};
