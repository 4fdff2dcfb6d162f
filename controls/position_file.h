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

// Sets a control by index; the index is already checked against the count.
using SetControlFunction = std::function<void(int index, double value)>;

// Reads a position file from a stream: camera first, then index/value pairs in
// file order until one fails to read or its index is not below controlCount;
// true once the camera was set (and the pairs up to the first bad one applied).
// False, with the reason in error and nothing changed, when line 1 does not hold
// seven numbers a float holds (a camera number too large, or too few numbers).
bool readPositionStream(std::istream& in, OrbitCamera& camera, int controlCount,
                        const SetControlFunction& setControl, std::string& error);

// Opens path and reads it as above; opened says whether the file could be opened,
// as callers word the two failures differently. False, with the reason in error
// and nothing changed, when there is no path, the file cannot be opened (the
// system's reason) or its line 1 is refused.
bool readPositionFile(const char* path, OrbitCamera& camera, int controlCount,
                      const SetControlFunction& setControl, bool& opened, std::string& error);
