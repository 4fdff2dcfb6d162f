// Ray scene file writing.
#include "draw/ray_export.h"

#include "common/safe_file_writer.h"
#include "draw/draw_settings.h"

#include <GL/gl.h>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

void writeRayHeader(FILE* stream) {
    std::fputs("KVQ-raytracer 1.0\n\n", stream);
    std::fputs("camera { fov=30; position=(0,0.8,5); direction=(0,-0.8,-5); }\n\n", stream);
    std::fputs("directional_light { direction=(-1,-2,-1); color=(0.7,0.7,0.7); }\n\n", stream);
}

// Ends the whole process when no export is open, so the entry writers use the result unchecked.
FILE* requireStream() {
    FILE* stream = DrawSettings::instance().rayStream;
    if (!stream) {
        std::fputs("No .ray file opened for writing, bailing out.\n", stderr);
        std::exit(-1);
    }
    return stream;
}

} // namespace

void warnOfRayExport() { std::fputs("Ray file format output is buggy (kelm)\n", stderr); }

RayExport::~RayExport() {
    if (isOpen())
        abandon();
}

void RayExport::start(FILE* stream) {
    DrawSettings::instance().rayStream = stream;
    writeRayHeader(stream);
}

void RayExport::closeMemory() {
    if (memoryStream)
        std::fclose(memoryStream);
    std::free(memoryText);
    memoryStream = nullptr;
    memoryText = nullptr;
    memorySize = 0;
}

bool RayExport::begin(const char* path, SaveOptions options, std::string& error) {
    warnOfRayExport();
    if (!path) {
        error = "no file name given";
        return false;
    }
    if (writer) {
        std::string unused;
        end(unused);
    }
    closeMemory();
    writer = std::make_unique<SafeFileWriter>(path, options);
    if (!writer->opened(error)) {
        writer.reset();
        return false;
    }
    start(writer->stream());
    return true;
}

bool RayExport::openInMemory(std::string& error) {
    if (isOpen())
        abandon();
    memoryStream = open_memstream(&memoryText, &memorySize);
    if (!memoryStream) {
        error = "not enough memory for the ray scene";
        return false;
    }
    start(memoryStream);
    return true;
}

bool RayExport::endInMemory(std::string& text, std::string& error) {
    DrawSettings::instance().rayStream = nullptr;
    if (!memoryStream)
        return false;
    const bool written = !std::ferror(memoryStream) && std::fflush(memoryStream) == 0;
    if (written)
        text.assign(memoryText, memorySize);
    else
        error = "not enough memory for the ray scene";
    closeMemory();
    return written;
}

bool RayExport::end(std::string& error) {
    DrawSettings::instance().rayStream = nullptr;
    if (!writer)
        return false;
    const bool written = writer->commit(error);
    writer.reset();
    return written;
}

void RayExport::abandon() {
    DrawSettings::instance().rayStream = nullptr;
    if (writer)
        writer->abandon();
    writer.reset();
    closeMemory();
}

// The translation ends the first three rows: a shift of (1,2,3) puts m[12]=1, m[13]=2 and m[14]=3
// last in them. The text stops after a comma, and the caller's final bracket closes the call.
void writeRayTransform() {
    FILE* stream = requireStream();
    GLdouble m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    // Column-major storage: row k is m[k], m[4+k], m[8+k], m[12+k].
    std::fprintf(stream,
                 "transform(\n    (%f,%f,%f,%f),\n    (%f,%f,%f,%f),\n     (%f,%f,%f,%f),\n    "
                 "(%f,%f,%f,%f),\n",
                 m[0], m[4], m[8], m[12], m[1], m[5], m[9], m[13], m[2], m[6], m[10], m[14], m[3],
                 m[7], m[11], m[15]);
}

void writeRayMaterial() {
    FILE* stream = requireStream();
    const float* d = DrawSettings::instance().diffuseColour;
    std::fprintf(stream, "material={\n    diffuse=(%f,%f,%f);\n    ambient=(%f,%f,%f);\n}\n",
                 double(d[0]), double(d[1]), double(d[2]), double(d[0]), double(d[1]),
                 double(d[2]));
}

void writeRaySphere(double radius) {
    writeRayTransform();
    std::fprintf(requireStream(), "scale(%f,%f,%f,sphere {\n", radius, radius, radius);
    writeRayMaterial();
    // Closes the sphere's brace, then scale(, then the transform( opened by writeRayTransform.
    std::fputs("}))\n", requireStream());
}

void writeRayBox(double x, double y, double z) {
    writeRayTransform();
    // The half-unit shift sits inside the scale and is scaled with the box: for x = 4 it moves the
    // box by 2. The extra call needs a third closing bracket below.
    std::fprintf(requireStream(), "scale(%f,%f,%f,translate(0.5,0.5,0.5,box {\n", x, y, z);
    writeRayMaterial();
    std::fputs("})))\n", requireStream());
}

void writeRayCylinder(double height, double bottomRadius, double topRadius) {
    writeRayTransform();
    std::fprintf(requireStream(), "cone { height=%f; bottom_radius=%f; top_radius=%f;\n", height,
                 bottomRadius, topRadius);
    writeRayMaterial();
    // Only the transform( bracket is left to close, as the sizes are given as parameters and not
    // through a scale.
    std::fputs("})\n", requireStream());
}

void writeRayTriangle(double x1, double y1, double z1, double x2, double y2, double z2, double x3,
                      double y3, double z3) {
    writeRayTransform();
    std::fprintf(requireStream(),
                 "polymesh { points=((%f,%f,%f),(%f,%f,%f),(%f,%f,%f)); faces=((0,1,2));\n", x1,
                 y1, z1, x2, y2, z2, x3, y3, z3);
    writeRayMaterial();
    std::fputs("})\n", requireStream());
}
