// The frame check: values within a float, the camera's view finite, and a
// bound of how far the lamp and the eye carry the drawing.
#include "lamp/drawable_frame.h"

#include "lamp/camera_values.h"
#include "lamp/lamp_extent.h"
#include "view/orbit_camera.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// The value's name and its number as it is typed (the camera's angles in
// degrees), as "Height 1e+38".
std::string valueText(const SceneValues& values, int id) {
    std::string name;
    double number = values[id];
    if (isCameraValueId(id)) {
        const CameraValue camera = static_cast<CameraValue>(id - LampControlCount);
        name = cameraValueName(camera);
        number = cameraValueForCommandLine(camera, number);
    } else {
        name = kLampControlNames[id];
    }
    char text[32];
    std::snprintf(text, sizeof text, "%g", number);
    return name + " " + text;
}

bool refuse(const SceneValues& values, int id, std::string& error) {
    error = valueText(values, id) + " is too large to draw";
    return false;
}

// How far each value can carry the drawing from the origin, in scene units:
// the lamp's position, its Height times its reach, and the camera's look-at
// point and distance, which place the eye.
struct Reach {
    int id;
    double units;
};

std::vector<Reach> reaches(const SceneValues& v) {
    return {
        {XPosition, std::fabs(v[XPosition])},
        {YPosition, std::fabs(v[YPosition])},
        {ZPosition, std::fabs(v[ZPosition])},
        {Height, std::fmax(1.0, std::fabs(v[Height])) * kLampReach},
        {cameraValueId(Dolly), std::fabs(v[cameraValueId(Dolly)])},
        {cameraValueId(LookX), std::fabs(v[cameraValueId(LookX)])},
        {cameraValueId(LookY), std::fabs(v[cameraValueId(LookY)])},
        {cameraValueId(LookZ), std::fabs(v[cameraValueId(LookZ)])},
    };
}

// The camera's eye and viewing rotation, derived in floats as the view derives them.
bool viewIsFinite(const SceneValues& values) {
    OrbitCamera camera;
    applyCameraValues(values, camera);
    const Mat4f rotation = camera.viewRotation();
    for (float entry : rotation.entries)
        if (!std::isfinite(entry))
            return false;
    for (float coordinate : camera.eye)
        if (!std::isfinite(coordinate))
            return false;
    return true;
}

}  // namespace

bool frameIsDrawable(const SceneValues& values, std::string& error) {
    // The view and OpenGL take every value as a float.
    for (int id = 0; id < SceneValueCount; ++id)
        if (!(std::fabs(values[id]) <= FLT_MAX))
            return refuse(values, id, error);
    double total = kLargestHop;
    Reach furthest{Height, 0}, furthestOfCamera{cameraValueId(Dolly), 0};
    for (const Reach& reach : reaches(values)) {
        total += reach.units;
        Reach& kept = isCameraValueId(reach.id) ? furthestOfCamera : furthest;
        if (reach.units > kept.units)
            kept = reach;
    }
    if (furthestOfCamera.units > furthest.units)
        furthest = furthestOfCamera;
    if (total > kDrawableReach)
        return refuse(values, furthest.id, error);
    // Within that reach the view is finite; this holds the camera's own arithmetic to it.
    if (!viewIsFinite(values))
        return refuse(values, furthestOfCamera.id, error);
    return true;
}
