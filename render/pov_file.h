// A .pov file and the textures it reads. Debian's POV-Ray reads files only from
// a few folders (its working folder, the home folder, /tmp), never from the
// program's data folder, so each texture the scene uses is copied beside the
// .pov (unless that very file, or one with the same bytes, is there already)
// and the scene names the copy by its absolute path (by its name alone where
// POV-Ray cannot read that path).
#pragma once

#include "common/safe_file_writer.h"
#include "draw/scene_capture.h"

#include <string>
#include <vector>

// The folder the textures of a scene written to path are copied into: the
// scene's own, or the working folder when the scene goes to standard output, a
// device or a pipe (a device's folder is no place for copies).
std::string povTextureFolder(const std::string& path);

// The names of the copies a scene written to path may place, one per texture,
// so that no other output of the run takes one of them.
std::vector<std::string> povTextureCopies(const std::string& path);

// Writes the textures beside path, then the scene to path through scene, the
// writer of path opened earlier (a run opens its files before it draws). False,
// with the reason in error, when a file could not be read or written; path is
// then left as it was, and the copies placed for this scene are removed again.
// A file of a texture's name beside path that holds other bytes is never
// overwritten: that is a failure.
bool writePovFile(SafeFileWriter& scene, const std::string& path, const SceneCapture& capture,
                  std::string* error);
