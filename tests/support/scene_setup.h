// Test support for tests that draw the lamp scene in an offscreen context: the
// project's own textures loaded, a pose given as the controls it changes, and
// the product of two column-major matrices.
#pragma once

#include "lamp/textures.h"
#include "render/sequence/frame_schedule.h"
#include "support/draw_recorder.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

// Loads the textures from the source tree's data folder, from an empty working
// folder so that no stray file there is read instead. Call it with ASSERT_NO_FATAL_FAILURE.
inline void loadSourceTextures() {
    const char* source = std::getenv("MODELER_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    TempDir empty;
    WorkingDirectory inEmpty(empty.dir());
    loadTextures(std::string(source) + "/data");
}

// The start-up controls with the given ones changed (index, value).
inline LampControlValues controlsWith(const std::map<int, double>& changed) {
    LampControlValues values = initialControlValues();
    for (const auto& [index, value] : changed)
        values[index] = value;
    return values;
}

// product = a x b, column-major.
inline Matrix multiplyMatrices(const double* a, const double* b) {
    Matrix product{};
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            for (int k = 0; k < 4; ++k)
                product[column * 4 + row] += a[k * 4 + row] * b[column * 4 + k];
    return product;
}
