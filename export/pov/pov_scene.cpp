// The POV-Ray scene text of a captured frame.
#include "export/pov/pov_scene.h"

#include "common/vector_math.h"
#include "export/pov/pov_text.h"

#include <cmath>

namespace {

// Far enough that a parallel light's plane of origin lies outside the room.
constexpr double kParallelLightDistance = 1000;

// The world-from-shape matrix with z mirrored after it: POV-Ray's matrix takes
// the twelve values of a column-major affine matrix without its bottom row.
std::string mirroredMatrix(const Mat4d& m) {
    std::string text = "matrix <";
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 3; ++row) {
            const double value = row == 2 ? -m.at(row, column) : m.at(row, column);
            text += povNumber(value) + (column == 3 && row == 2 ? ">" : ", ");
        }
    return text;
}

// The determinant of the linear part: its rows' triple product.
double linearDeterminant(const Mat4d& m) { return dot(m.row(0), cross(m.row(1), m.row(2))); }

// POV-Ray takes a matrix entry below this for zero: a world axis along which no
// column reaches it is a "scale by 0.0", which POV-Ray changes to 1.
constexpr double kPovMatrixZero = 1e-10;

// Thinner than this for its size (volume over the product of its axes' lengths),
// a shape is a flat one: its matrix is as good as singular.
constexpr double kFlatVolume = 1e-9;

// Whether the matrix squashes its shape flat (a Height of 0): POV-Ray would refuse it or undo the squash.
bool squashesFlat(const Mat4d& m) {
    for (int row = 0; row < 3; ++row)
        if (std::fabs(m.at(row, 0)) < kPovMatrixZero && std::fabs(m.at(row, 1)) < kPovMatrixZero &&
            std::fabs(m.at(row, 2)) < kPovMatrixZero)
            return true;
    const double axes = length(m.column(0)) * length(m.column(1)) * length(m.column(2));
    return !(std::fabs(linearDeterminant(m)) > kFlatVolume * axes);
}

// The shape's solid in its own frame, as the primitive draws it; empty for a
// shape with nothing to show (POV-Ray refuses degenerate solids).
std::string solid(const CapturedShape& shape) {
    const double* a = shape.args;
    switch (shape.kind) {
    case CapturedKind::Sphere:
        return a[0] > 0 ? "sphere { <0, 0, 0>, " + povNumber(a[0]) : "";
    case CapturedKind::Box:
        return a[0] != 0 && a[1] != 0 && a[2] != 0
                   ? "box { <0, 0, 0>, " + povVector(a[0], a[1], a[2])
                   : "";
    case CapturedKind::Cylinder: {
        const double height = a[0], bottom = std::fmax(a[1], 0), top = std::fmax(a[2], 0);
        if (height == 0 || (bottom == 0 && top == 0))
            return "";
        if (bottom == top)
            return "cylinder { <0, 0, 0>, <0, 0, " + povNumber(height) + ">, " + povNumber(bottom);
        return "cone { <0, 0, 0>, " + povNumber(bottom) + ", <0, 0, " + povNumber(height) + ">, " +
               povNumber(top);
    }
    case CapturedKind::OpenCone:
        return a[0] != 0 && a[1] > 0 ? "cone { <0, 0, 0>, 0, <0, 0, " + povNumber(a[0]) + ">, " +
                                            povNumber(a[1]) + " open"
                                      : "";
    case CapturedKind::Triangle: {
        const Vec3d corner = vec3At(a);
        if (isZero(cross(vec3At(a + 3) - corner, vec3At(a + 6) - corner)))
            return "";
        return "triangle { " + povVector(a[0], a[1], a[2]) + ", " + povVector(a[3], a[4], a[5]) +
               ", " + povVector(a[6], a[7], a[8]);
    }
    case CapturedKind::Quad: {
        if (shape.quad.size() != 4)
            return "";
        std::string text = "polygon { 5";
        for (int i = 0; i <= 4; ++i) {
            const double* p = shape.quad[i % 4].position;
            text += ", " + povVector(p[0], p[1], p[2]);
        }
        return text;
    }
    }
    return "";
}

// The shape's object, or a comment where it is left out; shown: whether it is in.
std::string shapeObject(const CapturedShape& shape, const std::vector<PovTexture>& textures,
                        bool* shown) {
    const std::string head = solid(shape);
    *shown = !head.empty() && !squashesFlat(shape.worldFromShape);
    if (!*shown)
        return "  // " + shape.part + ": flat or empty as drawn, left out\n";
    // The spot light sits inside its bulb: the glowing parts let its light through.
    const bool glows = shape.material.emission[0] != 0 || shape.material.emission[1] != 0 ||
                       shape.material.emission[2] != 0;
    return "  " + head + "\n    " + povTexture(shape, textures) + "\n    " +
           mirroredMatrix(shape.worldFromShape) + (glows ? " no_shadow" : "") + " }  // " +
           shape.part + "\n";
}

std::string cameraBlock(const CapturedCamera& camera) {
    // The rows of the viewing transform's rotation are the camera's side, up and back.
    // POV-Ray wants them exactly perpendicular, so they are made so again in double precision.
    const Mat4d& view = camera.viewFromWorld;
    Vec3d forward = -view.row(2);
    Vec3d up = view.row(1);
    normalise(forward);
    up = up - forward * dot(up, forward);
    normalise(up);
    const Vec3d side = cross(forward, up);
    // The eye: where the inverse of the viewing transform puts the origin.
    const Vec3d eye = inverseRigid(view).column(3);
    // The picture's own shape, as the view's follows its window: the vertical angle
    // stays, the horizontal one POV-Ray takes follows the width povray renders.
    const double halfHeight = std::tan(camera.yFovDegrees * kPi / 360);
    return "#declare Picture_Aspect = image_width / image_height;\n"
           "camera {\n  perspective\n  location " + povMirrored(eye) + "\n  right " +
           povMirroredExactly(side) + " * Picture_Aspect\n  up " + povMirroredExactly(up) +
           "\n  direction " + povMirroredExactly(forward) + "\n  angle 2 * degrees(atan(" +
           povNumber(halfHeight) + " * Picture_Aspect))  // " + povNumber(camera.yFovDegrees) +
           " degrees high\n}\n";
}

std::string lightColour(const float* c) { return povLinearColour(c[0], c[1], c[2]); }

std::string lightBlock(const CapturedLight& light) {
    if (light.kind == CapturedLightKind::Directional) {
        const Vec3d towardLight = vec3At(light.position);
        const double size = length(towardLight);
        if (size == 0)
            return "";
        const Vec3d far = towardLight / size * kParallelLightDistance;
        return "light_source { " + povMirrored(far) + " color " + lightColour(light.diffuse) +
               " parallel point_at <0, 0, 0> }\n";
    }
    const Vec3d p = vec3At(light.position);
    const Vec3d target = p + vec3At(light.direction);
    // A hard edge at the cutoff, and the exponent's falloff inside it.
    return "light_source { " + povMirrored(p) + " color " + lightColour(light.diffuse) +
           "\n  spotlight point_at " + povMirrored(target) + " radius " +
           povNumber(light.cutoffDegrees) + " falloff " + povNumber(light.cutoffDegrees) +
           " tightness " + povNumber(light.exponent) + " }\n";
}

std::string groupObject(const SceneCapture& capture, const std::vector<PovTexture>& textures,
                        const std::string& group, const std::string& name, bool castsShadows) {
    std::string text = "#declare " + name + " = union {\n";
    int count = 0;
    for (const CapturedShape& shape : capture.shapes)
        if (shape.group == group) {
            bool shown = false;
            text += shapeObject(shape, textures, &shown);
            count += shown;
        }
    // A union needs two members; an empty sphere keeps a group of fewer valid.
    for (; count < 2; ++count)
        text += "  sphere { <0, 0, 0>, 0.000001 no_image no_reflection no_shadow }\n";
    if (!castsShadows)
        text += "  no_shadow\n";
    return text + "}\n";
}

} // namespace

std::string povSceneText(const SceneCapture& capture, const std::vector<PovTexture>& textures) {
    std::string text =
        "// The lamp scene as modeler-render drew it, for POV-Ray 3.7. The modeler's\n"
        "// world with z mirrored, as POV-Ray is left-handed. Drop the room or the lamp\n"
        "// by removing its object line at the end.\n"
        "#version 3.7;\n"
        "global_settings { assumed_gamma 1.0 ambient_light rgb <1, 1, 1> }\n"
        "background { color rgb <0, 0, 0> }\n\n";
    text += cameraBlock(capture.camera) + "\n";
    for (const CapturedLight& light : capture.lights)
        text += lightBlock(light);
    text += "\n" + povImageDeclarations(capture, textures) + "\n";
    // The room's lights shine in from outside it, as in the view: it casts no shadow.
    text += groupObject(capture, textures, "room", "Room", false) + "\n";
    text += groupObject(capture, textures, "lamp", "Lamp", true) + "\n";
    text += "object { Room }\nobject { Lamp }\n";
    return text;
}
