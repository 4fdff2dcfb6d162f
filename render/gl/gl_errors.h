// OpenGL's error flags after a run's draws. Out of memory fails the picture that
// needed the memory; every other error is named on standard error the first time
// the run meets it and remembered, so that a strict run can fail on it.
#pragma once

// Reads and clears OpenGL's error flags after the draws of frame. Each error other
// than out of memory is named on standard error the first time the run meets it.
// True when one of the flags was GL_OUT_OF_MEMORY.
bool takeGlErrors(int frame);

// Whether the run has met any OpenGL error other than out of memory.
bool anyGlErrorSeen();
