// Numbers, vectors, colours and strings as a POV-Ray scene file writes them.
#pragma once

#include "common/vector_math.h"

#include <string>

// A number POV-Ray reads back to ten digits; 0 for a rounding's trace of zero or a non-number.
std::string povNumber(double value);

// <x, y, z>
std::string povVector(double x, double y, double z);

// A point or direction of the modeler's right-handed world in POV-Ray's
// left-handed one: z mirrored.
std::string povMirrored(Vec3d v);

// The same to the last bit: POV-Ray wants the camera's vectors perpendicular to
// within 1e-10, which ten digits cannot promise.
std::string povMirroredExactly(Vec3d v);

// OpenGL's colours are what the screen shows; POV-Ray computes in linear light.
// A display value (colour or light intensity) as POV-Ray's linear one; values
// of 0 and below stay as they are.
double povLinear(double display);

// "rgb <r, g, b>" of three display values, linearised.
std::string povLinearColour(double r, double g, double b);

// text as a POV-Ray string for a file name: quoted, quotes escaped. POV-Ray keeps
// every other backslash of a file name as it stands, so a text that holds one is
// a concat() of literals with chr(92) for each backslash.
std::string povString(const std::string& text);
