// OpenGL errors after a frame's draw, for runs that must not write a frame
// drawn with one.
#pragma once

#include <string>

// Takes every pending OpenGL error. True when there was one; error then names
// them ("GL_INVALID_ENUM", ...).
bool takeGlErrors(std::string* error);
