// A model as a binary glTF file (.glb): a 12-byte header, the JSON chunk as
// tinygltf makes it, then the binary chunk of the model's one buffer. tinygltf
// would copy the whole buffer to write it; here the JSON is made with the
// buffer's data set aside and its byte length put in, and the binary chunk is
// written from the model's own buffer, so a long animation's keys sit in
// memory once while the file is written.
#pragma once

#include <tiny_gltf.h>

#include <ostream>
#include <string>

// Writes the model's .glb bytes to out, the same bytes tinygltf writes; the
// buffer's data is moved out and back. False, with the reason in error, when
// tinygltf cannot make the JSON.
bool writeGlb(tinygltf::Model& model, std::ostream& out, std::string& error);
