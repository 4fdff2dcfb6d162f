// The camera's values by name on the command line and in the values file:
// angles in degrees there, radians in the camera and position files.
#pragma once

#include "lamp/scene_values.h"

#include <string>

class OrbitCamera;

// The command-line name of a camera value ("elevation", "look-x", ...).
const char* cameraValueName(CameraValue value);

// "degrees" or "world units".
const char* cameraValueUnit(CameraValue value);

// The value named name; false when no camera value has that name.
bool findCameraValue(const std::string& name, CameraValue& value);

// A number in command-line units as the camera keeps it, and back.
double cameraValueFromCommandLine(CameraValue value, double number);
double cameraValueForCommandLine(CameraValue value, double stored);

// The camera's seven values into their slots of values, and back into a camera
// as the position file reader assigns them (the eye is derived again at the next frame).
void storeCameraValues(const OrbitCamera& camera, SceneValues& values);
void applyCameraValues(const SceneValues& values, OrbitCamera& camera);
