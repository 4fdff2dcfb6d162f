// Camera value names, units and the camera's fields they map to.
#include "lamp/camera_values.h"

#include "common/vector_math.h"
#include "view/orbit_camera.h"

namespace {

struct CameraValueEntry {
    const char* name;
    bool angle;  // degrees on the command line, radians in the camera
};

const CameraValueEntry kEntries[CameraValueCount] = {
    {"elevation", true}, {"azimuth", true}, {"twist", true},   {"dolly", false},
    {"look-x", false},   {"look-y", false}, {"look-z", false},
};

double& slot(SceneValues& values, CameraValue value) { return values[cameraValueId(value)]; }

float stored(const SceneValues& values, CameraValue value) {
    return static_cast<float>(values[cameraValueId(value)]);
}

}  // namespace

const char* cameraValueName(CameraValue value) { return kEntries[value].name; }

const char* cameraValueUnit(CameraValue value) {
    return kEntries[value].angle ? "degrees" : "world units";
}

bool findCameraValue(const std::string& name, CameraValue& value) {
    for (int i = 0; i < CameraValueCount; ++i)
        if (name == kEntries[i].name) {
            value = static_cast<CameraValue>(i);
            return true;
        }
    return false;
}

double cameraValueFromCommandLine(CameraValue value, double number) {
    return kEntries[value].angle ? number * kPi / 180.0 : number;
}

double cameraValueForCommandLine(CameraValue value, double storedValue) {
    return kEntries[value].angle ? storedValue * 180.0 / kPi : storedValue;
}

void storeCameraValues(const OrbitCamera& camera, SceneValues& values) {
    slot(values, Elevation) = camera.elevation;
    slot(values, Azimuth) = camera.azimuth;
    slot(values, Twist) = camera.twist;
    slot(values, Dolly) = camera.dolly;
    slot(values, LookX) = camera.lookAt[0];
    slot(values, LookY) = camera.lookAt[1];
    slot(values, LookZ) = camera.lookAt[2];
}

void applyCameraValues(const SceneValues& values, OrbitCamera& camera) {
    camera.elevation = stored(values, Elevation);
    camera.azimuth = stored(values, Azimuth);
    camera.twist = stored(values, Twist);
    camera.dolly = stored(values, Dolly);
    camera.lookAt[0] = stored(values, LookX);
    camera.lookAt[1] = stored(values, LookY);
    camera.lookAt[2] = stored(values, LookZ);
    camera.dirty = true;
}
