// The animation's rate: the modeler's timer steps the pose this many times a
// second, and a sequence's frame k stands at k / kAnimationFramesPerSecond s.
#pragma once

constexpr double kAnimationFramesPerSecond = 40;
