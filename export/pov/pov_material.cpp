// How a captured shape's material and texture become POV-Ray's texture: the
// image maps declared once, placed on each shape as its texture coordinates
// place them, and the finish that gives OpenGL's lighting of its colours.
#include "export/pov/pov_material.h"

#include "common/vector_math.h"
#include "export/pov/pov_text.h"

#include <cctype>
#include <cmath>
#include <set>
#include <utility>

namespace {

// OpenGL's global ambient light, which lights every surface's ambient colour.
constexpr double kGlobalAmbient = 0.2;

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
        if (shape.quad.size() != 4)
            return {};
        const CapturedVertex& p0 = shape.quad[0];
        const CapturedVertex& p1 = shape.quad[1];
        const CapturedVertex& p3 = shape.quad[3];
        const double ds1 = p1.texCoord[0] - p0.texCoord[0], dt1 = p1.texCoord[1] - p0.texCoord[1];
        const double ds3 = p3.texCoord[0] - p0.texCoord[0], dt3 = p3.texCoord[1] - p0.texCoord[1];
        const double det = ds1 * dt3 - ds3 * dt1;
        if (det == 0)
            return {};
        const Vec3d corner = vec3At(p0.position);
        const Vec3d e1 = vec3At(p1.position) - corner, e3 = vec3At(p3.position) - corner;
        const Vec3d u = (e1 * dt3 - e3 * dt1) / det;
        const Vec3d w = (e3 * ds1 - e1 * ds3) / det;
        const Vec3d origin = corner - u * p0.texCoord[0] - w * p0.texCoord[1];
        const Vec3d n = cross(u, w);
        std::string text = "matrix <";
        const Vec3d columns[] = {u, w, n, origin};
        for (int c = 0; c < 4; ++c)
            for (int i = 0; i < 3; ++i)
                text += povNumber(columns[c][i]) + (c == 3 && i == 2 ? ">" : ", ");
        return {0, text};
    }
    case CapturedKind::Cylinder: {
        const double height = a[0], radius = std::fmax(a[1], a[2]);
        if (std::fabs(height) < radius)  // a disc: the caps' mapping, the image across +-radius
            return {0, "translate <-0.5, -0.5, 0> scale <" + povNumber(2 * radius) + ", " +
                           povNumber(2 * radius) + ", 1>"};
        // The side: the image around the axis, bottom to top from z = 0 to the height,
        // turned so that its seam lies on +y, where GLU's lies.
        return {2, "rotate <0, -90, 0> matrix <1, 0, 0, 0, 0, " + povNumber(height) +
                       ", 0, 1, 0, 0, 0, 0>"};
    }
    case CapturedKind::Sphere:
        // Around the axis as the cylinder's side, bottom to top from -z to +z.
        return {1, "rotate <0, -90, 0> matrix <1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0>"};
    default:
        return {};
    }
}

std::string pigment(const CapturedShape& shape, const std::vector<PovTexture>& textures) {
    const float* d = shape.material.diffuse;
    if (!hasImage(textures, shape.texture))
        return "pigment { color " + povLinearColour(d[0], d[1], d[2]) + " }";
    const PovTexture& image = textures[shape.texture];
    if (!carriesTextureCoordinates(shape.kind)) {
        const float* mean = image.averageColour;
        return "pigment { color " +
               povLinearColour(d[0] * mean[0], d[1] * mean[1], d[2] * mean[2]) + " }";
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
               povLinearColour(kGlobalAmbient * a[0], kGlobalAmbient * a[1], kGlobalAmbient * a[2]) +
               " diffuse " + povNumber(povLinear(mean)) + " }";
    }
    double ambient[3];
    for (int i = 0; i < 3; ++i)
        ambient[i] = d[i] > 0 ? povLinear(kGlobalAmbient * a[i] / d[i]) : 0;
    return "finish { ambient rgb " + povVector(ambient[0], ambient[1], ambient[2]) + " diffuse 1 }";
}

} // namespace

std::string povTexture(const CapturedShape& shape, const std::vector<PovTexture>& textures) {
    const bool textured = hasImage(textures, shape.texture) && carriesTextureCoordinates(shape.kind);
    return "texture { " + pigment(shape, textures) + " " + finish(shape, textured) + " }";
}

std::string povImageDeclarations(const SceneCapture& capture,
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

