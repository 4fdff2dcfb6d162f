// A record of one drawn frame, for writers of other scene formats: every shape
// the frame draws with its arguments, model matrix, material and texture, the
// lights and the camera. It is taken while the frame draws, through the same
// calls that draw it, so it can never describe a different scene.
#pragma once

#include "common/vector_math.h"

#include <string>
#include <vector>

// Shapes the primitives draw, and the one surface kind drawn around them: a
// textured quad (the floor and walls), given by its four corners.
enum class CapturedKind { Sphere, Box, Cylinder, Triangle, OpenCone, Quad };

struct CapturedVertex {
    double position[3];  // in the shape's frame
    double normal[3];
    double texCoord[2];
};

struct CapturedMaterial {
    float ambient[4] = {0, 0, 0, 1};   // RGBA as the draw set it
    float diffuse[4] = {0, 0, 0, 1};   // RGBA as the draw set it
    float emission[4] = {0, 0, 0, 1};  // the glow of the socket and bulb; 0 elsewhere
};

struct CapturedShape {
    CapturedKind kind = CapturedKind::Sphere;
    double args[9] = {};  // the primitive's arguments, in the order of its signature
    int argCount = 0;
    std::vector<CapturedVertex> quad;  // Quad only: the four corners as drawn
    std::string group;                 // "room" or "lamp"
    std::string part;                  // the part it is: "base", "upper arm", "rug", ...
    Mat4d worldFromShape;              // the model matrix at the call, without the view
    CapturedMaterial material;
    int texture = -1;  // the scene's texture slot drawn with, -1 when untextured
};

enum class CapturedLightKind { Directional, Spot };

struct CapturedLight {
    CapturedLightKind kind = CapturedLightKind::Directional;
    double position[4] = {};   // world space; w = 0 for a direction toward the light
    double direction[3] = {};  // world space, spot lights only
    float diffuse[4] = {1, 1, 1, 1};
    float specular[4] = {0, 0, 0, 1};
    double cutoffDegrees = 180;  // spot lights: half-angle of the cone
    double exponent = 0;         // spot lights: the falloff exponent
};

struct CapturedCamera {
    Mat4d viewFromWorld;  // the camera's viewing transform
    double yFovDegrees = 30;
    double aspectRatio = 1;
    double zNear = 1;
    double zFar = 100;
};

struct SceneCapture {
    std::vector<CapturedShape> shapes;  // in drawing order
    std::vector<CapturedLight> lights;  // the two directional lights, then the spot light
    CapturedCamera camera;
};
