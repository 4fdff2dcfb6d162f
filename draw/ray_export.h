// Ray scene export: while the export stream is open, the exportable primitives
// write entries (transform, object, material) instead of drawing.
#pragma once

#include "common/safe_file_writer.h"

#include <cstdio>
#include <memory>
#include <string>

// One ray scene export, owned by the code that makes it: while it is open,
// DrawSettings' ray stream is its stream, and the exportable primitives write
// their entries there. Its owner opens it, draws one frame and ends it; one
// destroyed while open is abandoned.
class RayExport {
public:
    RayExport() = default;
    ~RayExport();
    RayExport(const RayExport&) = delete;
    RayExport& operator=(const RayExport&) = delete;

    // Warns on stderr, then ends an export this object has open and opens path
    // (through SafeFileWriter) with the header, camera and light written. False,
    // with the reason in error, when it cannot be opened.
    bool begin(const char* path, SaveOptions options, std::string& error);

    // An export into memory, for a caller that writes the file elsewhere (another
    // process). False, with error set, when no memory stream can be had.
    bool openInMemory(std::string& error);

    // Closes an export into memory and gives its text. False, with error set, when
    // memory ran out while it was written.
    bool endInMemory(std::string& text, std::string& error);

    // Closes the export and puts the file in place. False when nothing is open, or,
    // with error set, when anything could not be written; the target is then left
    // as it was.
    bool end(std::string& error);

    // Closes the export without putting the file in place; the target is left as it was.
    void abandon();

private:
    // Makes stream the ray stream and writes the file's header to it.
    void start(FILE* stream);
    // Frees what an export into memory holds.
    void closeMemory();
    bool isOpen() const { return writer || memoryStream; }

    std::unique_ptr<SafeFileWriter> writer;  // an export to a file, while one is open
    FILE* memoryStream = nullptr;            // an export into memory, while one is open
    char* memoryText = nullptr;
    size_t memorySize = 0;
};

// The warning every ray scene export gives on standard error.
void warnOfRayExport();

// The current model-view matrix, row by row, as an open transform( call.
// With no export open it says so on standard error and ends the process.
void writeRayTransform();
// The current diffuse colour as both the diffuse and the ambient colour; with
// no export open it ends the process as writeRayTransform does.
void writeRayMaterial();

// Complete entries of the four exportable primitives.
void writeRaySphere(double radius);
void writeRayBox(double x, double y, double z);
void writeRayCylinder(double height, double bottomRadius, double topRadius);
void writeRayTriangle(double x1, double y1, double z1, double x2, double y2, double z2, double x3,
                      double y3, double z3);
