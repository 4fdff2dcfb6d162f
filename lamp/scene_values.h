// The values a frame is drawn from: the lamp's controls by index, then the
// camera's seven values. A sequence's keys, sweeps and sets address them by one id.
#pragma once

#include "lamp/lamp_controls.h"

#include <array>

// The camera's values in the order of the command line and the values file;
// position files keep them in another order.
enum CameraValue : int { Elevation, Azimuth, Twist, Dolly, LookX, LookY, LookZ, CameraValueCount };

// Control i has id i; camera value c has id LampControlCount + c.
constexpr int SceneValueCount = LampControlCount + CameraValueCount;

constexpr int cameraValueId(CameraValue value) { return LampControlCount + value; }
constexpr bool isCameraValueId(int id) { return id >= LampControlCount && id < SceneValueCount; }

// Angles in radians and distances in world units, as the camera and the
// position files keep them; controls as the sliders hold them.
using SceneValues = std::array<double, SceneValueCount>;

// The controls of a frame's values.
LampControlValues controlsOf(const SceneValues& values);
