// The POV-Ray scene text of a captured frame.
#include "render/pov_scene.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <set>
#include <utility>

namespace {

constexpr double kPi = 3.14159265358979323846;

// OpenGL's global ambient light, which lights every surface's ambient colour.
constexpr double kGlobalAmbient = 0.2;
// Far enough that a parallel light's plane of origin lies outside the room.
constexpr double kParallelLightDistance = 1000;

// Below this a value is the rounding of a zero (the view's inverse times the view).
constexpr double kRoundingZero = 1e-12;

std::string number(double value) {
    if (std::fabs(value) < kRoundingZero || !std::isfinite(value))
        return "0";  // no "-0", and nothing POV-Ray cannot read
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

std::string vector3(double x, double y, double z) {
    return "<" + number(x) + ", " + number(y) + ", " + number(z) + ">";
}

// A point or direction of the modeler's world in POV-Ray's left-handed one.
std::string mirrored(const double* v) { return vector3(v[0], v[1], -v[2]); }

// GL colours are shown as they are, POV-Ray computes in linear light: the
// colours and light intensities are taken as display values and linearised.
double linear(double display) { return display <= 0 ? display : std::pow(display, 2.2); }

std::string linearColour(double r, double g, double b) {
    return "rgb " + vector3(linear(r), linear(g), linear(b));
}

// The world-from-shape matrix with z mirrored after it: POV-Ray's matrix takes
// the twelve values of a column-major affine matrix without its bottom row.
std::string mirroredMatrix(const double* m) {
    std::string text = "matrix <";
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 3; ++row) {
            const double value = row == 2 ? -m[column * 4 + row] : m[column * 4 + row];
            text += number(value) + (column == 3 && row == 2 ? ">" : ", ");
        }
    return text;
}

double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void normalise(double* v) {
    const double length = std::sqrt(dot(v, v));
    if (length > 0)
        for (int i = 0; i < 3; ++i)
            v[i] /= length;
}

double determinant3(const double* m) {
    return m[0] * (m[5] * m[10] - m[9] * m[6]) - m[4] * (m[1] * m[10] - m[9] * m[2]) +
           m[8] * (m[1] * m[6] - m[5] * m[2]);
}

bool hasImage(const std::vector<PovTexture>& textures, int slot) {
    return slot >= 0 && slot < static_cast<int>(textures.size()) && !textures[slot].path.empty();
}

// The identifier an image is declared under: from its file name, unique in the scene.
std::string imageIdentifier(const std::string& path, int slot) {
    std::string stem = path.substr(path.find_last_of('/') + 1);
    stem = stem.substr(0, stem.find('.'));
    std::string name = "Image_";
    for (char c : stem)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name + "_" + std::to_string(slot);
}

// Texture coordinates as the view gives each shape: the quadrics and the quads
// have them; boxes, triangles and the open cone take one texel, here the mean.
bool carriesTextureCoordinates(CapturedKind kind) {
    return kind == CapturedKind::Sphere || kind == CapturedKind::Cylinder ||
           kind == CapturedKind::Quad;
}

// How an image lies on a shape: POV-Ray's map type (0 planar, 1 spherical,
// 2 cylindrical) and the transform from the map's space into the shape's frame.
struct ImagePlacement {
    int mapType = 0;
    std::string transform;
};

const char* const kMapSuffix[] = {"", "_Around_Sphere", "_Around_Axis"};

// The image placed as the shape's texture coordinates place it: planar across
// a quad and across a flat cylinder's caps; around a taller cylinder's side and a sphere.
ImagePlacement imagePlacement(const CapturedShape& shape) {
    const double* a = shape.args;
    switch (shape.kind) {
    case CapturedKind::Quad: {
        // The corners' (s, t) fix the affine map (s, t) -> origin + s * U + t * W.
        const CapturedVertex& p0 = shape.quad[0];
        const CapturedVertex& p1 = shape.quad[1];
        const CapturedVertex& p3 = shape.quad[3];
        const double ds1 = p1.texCoord[0] - p0.texCoord[0], dt1 = p1.texCoord[1] - p0.texCoord[1];
        const double ds3 = p3.texCoord[0] - p0.texCoord[0], dt3 = p3.texCoord[1] - p0.texCoord[1];
        const double det = ds1 * dt3 - ds3 * dt1;
        if (det == 0)
            return {};
        double origin[3], u[3], w[3];
        for (int i = 0; i < 3; ++i) {
            const double e1 = p1.position[i] - p0.position[i];
            const double e3 = p3.position[i] - p0.position[i];
            u[i] = (e1 * dt3 - e3 * dt1) / det;
            w[i] = (e3 * ds1 - e1 * ds3) / det;
            origin[i] = p0.position[i] - p0.texCoord[0] * u[i] - p0.texCoord[1] * w[i];
        }
        const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                             u[0] * w[1] - u[1] * w[0]};
        std::string text = "matrix <";
        const double* columns[] = {u, w, n, origin};
        for (const double* column : columns)
            for (int i = 0; i < 3; ++i)
                text += number(column[i]) + (column == origin && i == 2 ? ">" : ", ");
        return {0, text};
    }
    case CapturedKind::Cylinder: {
        const double height = a[0], radius = std::fmax(a[1], a[2]);
        if (std::fabs(height) < radius)  // a disc: the caps' mapping, the image across +-radius
            return {0, "translate <-0.5, -0.5, 0> scale <" + number(2 * radius) + ", " +
                           number(2 * radius) + ", 1>"};
        // The side: the image around the axis, bottom to top from z = 0 to the height.
        return {2, "matrix <1, 0, 0, 0, 0, " + number(height) + ", 0, 1, 0, 0, 0, 0>"};
    }
    case CapturedKind::Sphere:
        // Around the axis, bottom to top from -z to +z.
        return {1, "matrix <1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0>"};
    default:
        return {};
    }
}

std::string pigment(const CapturedShape& shape, const std::vector<PovTexture>& textures) {
    const float* d = shape.material.diffuse;
    if (!hasImage(textures, shape.texture))
        return "pigment { color " + linearColour(d[0], d[1], d[2]) + " }";
    const PovTexture& image = textures[shape.texture];
    if (!carriesTextureCoordinates(shape.kind)) {
        const float* mean = image.averageColour;
        return "pigment { color " +
               linearColour(d[0] * mean[0], d[1] * mean[1], d[2] * mean[2]) + " }";
    }
    const ImagePlacement placement = imagePlacement(shape);
    return "pigment { " + imageIdentifier(image.path, shape.texture) +
           kMapSuffix[placement.mapType] + " " + placement.transform + " }";
}

// GL lights a surface with 0.2 x its ambient colour plus its diffuse colour x the
// lights, all times the texture. A textured pigment is the image, so the diffuse
// colour moves into the finish; an untextured one is the diffuse colour itself.
std::string finish(const CapturedShape& shape, bool textured) {
    const float* a = shape.material.ambient;
    const float* d = shape.material.diffuse;
    if (textured) {
        const double mean = (d[0] + d[1] + d[2]) / 3;
        return "finish { ambient " +
               linearColour(kGlobalAmbient * a[0], kGlobalAmbient * a[1], kGlobalAmbient * a[2]) +
               " diffuse " + number(linear(mean)) + " }";
    }
    double ambient[3];
    for (int i = 0; i < 3; ++i)
        ambient[i] = d[i] > 0 ? linear(kGlobalAmbient * a[i] / d[i]) : 0;
    return "finish { ambient rgb " + vector3(ambient[0], ambient[1], ambient[2]) + " diffuse 1 }";
}

std::string texture(const CapturedShape& shape, const std::vector<PovTexture>& textures) {
    const bool textured = hasImage(textures, shape.texture) && carriesTextureCoordinates(shape.kind);
    return "texture { " + pigment(shape, textures) + " " + finish(shape, textured) + " }";
}

// The shape's solid in its own frame, as the primitive draws it; empty for a
// shape with nothing to show (POV-Ray refuses degenerate solids).
std::string solid(const CapturedShape& shape) {
    const double* a = shape.args;
    switch (shape.kind) {
    case CapturedKind::Sphere:
        return a[0] > 0 ? "sphere { <0, 0, 0>, " + number(a[0]) : "";
    case CapturedKind::Box:
        return a[0] != 0 && a[1] != 0 && a[2] != 0
                   ? "box { <0, 0, 0>, " + vector3(a[0], a[1], a[2])
                   : "";
    case CapturedKind::Cylinder: {
        const double height = a[0], bottom = std::fmax(a[1], 0), top = std::fmax(a[2], 0);
        if (height == 0 || (bottom == 0 && top == 0))
            return "";
        if (bottom == top)
            return "cylinder { <0, 0, 0>, <0, 0, " + number(height) + ">, " + number(bottom);
        return "cone { <0, 0, 0>, " + number(bottom) + ", <0, 0, " + number(height) + ">, " +
               number(top);
    }
    case CapturedKind::OpenCone:
        return a[0] != 0 && a[1] > 0 ? "cone { <0, 0, 0>, 0, <0, 0, " + number(a[0]) + ">, " +
                                            number(a[1]) + " open"
                                      : "";
    case CapturedKind::Triangle: {
        const double e1[3] = {a[3] - a[0], a[4] - a[1], a[5] - a[2]};
        const double e2[3] = {a[6] - a[0], a[7] - a[1], a[8] - a[2]};
        const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                             e1[0] * e2[1] - e1[1] * e2[0]};
        if (n[0] == 0 && n[1] == 0 && n[2] == 0)
            return "";
        return "triangle { " + vector3(a[0], a[1], a[2]) + ", " + vector3(a[3], a[4], a[5]) +
               ", " + vector3(a[6], a[7], a[8]);
    }
    case CapturedKind::Quad: {
        if (shape.quad.size() != 4)
            return "";
        std::string text = "polygon { 5";
        for (int i = 0; i <= 4; ++i) {
            const double* p = shape.quad[i % 4].position;
            text += ", " + vector3(p[0], p[1], p[2]);
        }
        return text;
    }
    }
    return "";
}

std::string shapeObject(const CapturedShape& shape, const std::vector<PovTexture>& textures) {
    const std::string head = solid(shape);
    if (head.empty() || determinant3(shape.worldFromShape) == 0)
        return "  // " + shape.part + ": flat or empty as drawn, left out\n";
    // The spot light sits inside its bulb: the glowing parts let its light through.
    const bool glows = shape.material.emission[0] != 0 || shape.material.emission[1] != 0 ||
                       shape.material.emission[2] != 0;
    return "  " + head + "\n    " + texture(shape, textures) + "\n    " +
           mirroredMatrix(shape.worldFromShape) + (glows ? " no_shadow" : "") + " }  // " +
           shape.part + "\n";
}

std::string cameraBlock(const CapturedCamera& camera) {
    // The rows of the viewing transform's rotation are the camera's side, up and back.
    // POV-Ray wants them exactly perpendicular, so they are made so again in double precision.
    const double* v = camera.viewFromWorld;
    double forward[3] = {-v[2], -v[6], -v[10]};
    double up[3] = {v[1], v[5], v[9]};
    normalise(forward);
    const double along = dot(up, forward);
    for (int i = 0; i < 3; ++i)
        up[i] -= along * forward[i];
    normalise(up);
    const double side[3] = {forward[1] * up[2] - forward[2] * up[1],
                            forward[2] * up[0] - forward[0] * up[2],
                            forward[0] * up[1] - forward[1] * up[0]};
    // The eye: minus the transposed rotation times the translation.
    double eye[3];
    for (int i = 0; i < 3; ++i)
        eye[i] = -(v[i * 4 + 0] * v[12] + v[i * 4 + 1] * v[13] + v[i * 4 + 2] * v[14]);
    // The picture's own shape, as the view's follows its window: the vertical angle
    // stays, the horizontal one POV-Ray takes follows the width povray renders.
    const double halfHeight = std::tan(camera.yFovDegrees * kPi / 360);
    return "#declare Picture_Aspect = image_width / image_height;\n"
           "camera {\n  perspective\n  location " + mirrored(eye) + "\n  right " +
           mirrored(side) + " * Picture_Aspect\n  up " + mirrored(up) + "\n  direction " +
           mirrored(forward) + "\n  angle 2 * degrees(atan(" + number(halfHeight) +
           " * Picture_Aspect))  // " + number(camera.yFovDegrees) + " degrees high\n}\n";
}

std::string lightColour(const float* c) { return linearColour(c[0], c[1], c[2]); }

std::string lightBlock(const CapturedLight& light) {
    if (light.kind == CapturedLightKind::Directional) {
        const double* p = light.position;
        const double length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        if (length == 0)
            return "";
        const double far[3] = {p[0] / length * kParallelLightDistance,
                               p[1] / length * kParallelLightDistance,
                               p[2] / length * kParallelLightDistance};
        return "light_source { " + mirrored(far) + " color " + lightColour(light.diffuse) +
               " parallel point_at <0, 0, 0> }\n";
    }
    const double* p = light.position;
    const double target[3] = {p[0] + light.direction[0], p[1] + light.direction[1],
                              p[2] + light.direction[2]};
    // A hard edge at the cutoff, and the exponent's falloff inside it.
    return "light_source { " + mirrored(p) + " color " + lightColour(light.diffuse) +
           "\n  spotlight point_at " + mirrored(target) + " radius " +
           number(light.cutoffDegrees) + " falloff " + number(light.cutoffDegrees) +
           " tightness " + number(light.exponent) + " }\n";
}

std::string imageDeclarations(const SceneCapture& capture,
                              const std::vector<PovTexture>& textures) {
    std::set<std::pair<int, int>> used;  // slot, map type
    for (const CapturedShape& shape : capture.shapes)
        if (hasImage(textures, shape.texture) && carriesTextureCoordinates(shape.kind))
            used.insert({shape.texture, imagePlacement(shape).mapType});
    std::string text;
    for (const auto& [slot, mapType] : used) {
        const std::string& path = textures[slot].path;
        const bool png = path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0;
        text += "#declare " + imageIdentifier(path, slot) + kMapSuffix[mapType] +
                " = pigment { image_map { " + (png ? "png " : "bmp ") + povString(path) +
                " interpolate 2" + (mapType ? " map_type " + std::to_string(mapType) : "") +
                " } }\n";
    }
    return text;
}

std::string groupObject(const SceneCapture& capture, const std::vector<PovTexture>& textures,
                        const std::string& group, const std::string& name, bool castsShadows) {
    std::string text = "#declare " + name + " = union {\n";
    int count = 0;
    for (const CapturedShape& shape : capture.shapes)
        if (shape.group == group) {
            text += shapeObject(shape, textures);
            ++count;
        }
    // A union needs two members; an empty sphere keeps a group of fewer valid.
    for (; count < 2; ++count)
        text += "  sphere { <0, 0, 0>, 0.000001 no_image no_reflection no_shadow }\n";
    if (!castsShadows)
        text += "  no_shadow\n";
    return text + "}\n";
}

} // namespace

std::string povString(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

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
    text += "\n" + imageDeclarations(capture, textures) + "\n";
    // The room's lights shine in from outside it, as in the view: it casts no shadow.
    text += groupObject(capture, textures, "room", "Room", false) + "\n";
    text += groupObject(capture, textures, "lamp", "Lamp", true) + "\n";
    text += "object { Room }\nobject { Lamp }\n";
    return text;
}
