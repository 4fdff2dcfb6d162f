// Position files (".pos"): the camera's seven parameters on line 1, then one
// "index value" line per control. Plain text, read as whitespace-separated numbers.
#pragma once

#include "common/safe_file_writer.h"

#include <functional>
#include <istream>
#include <string>
#include <vector>

class OrbitCamera;

// Writes the camera and the control values (by index) to path through
// SafeFileWriter. False, with the reason in error, if it could not be fully written.
// error comes before options here so that a caller's options may be left out.
bool writePositionFile(const char* path, const OrbitCamera& camera,
                       const std::vector<double>& controlValues, std::string& error,
                       SaveOptions options = {});

enum class PositionReadResult {
    Applied,     // the camera was set and the pairs up to the first bad one applied
    CannotOpen,  // the file could not be opened; nothing changed
    BadCamera    // line 1 held fewer than seven numbers a float holds; nothing changed
};

// Sets a control by index; the index is already checked against the count.
using SetControlFunction = std::function<void(int index, double value)>;

// Reads a position file from a stream: camera first, then index/value pairs in
// file order until one fails to read or its index is not below controlCount.
// The result tells the two failures apart, which callers word differently; for
// BadCamera, error says why: a camera number too large for its float, or too
// few numbers.
PositionReadResult readPositionStream(std::istream& in, OrbitCamera& camera, int controlCount,
                                      const SetControlFunction& setControl, std::string& error);

// Opens path and reads it as above. When it is not applied, error says why: no
// path, the system's reason the file cannot be opened (CannotOpen), or the bad
// line 1 (BadCamera).
PositionReadResult readPositionFile(const char* path, OrbitCamera& camera, int controlCount,
                                    const SetControlFunction& setControl, std::string& error);
