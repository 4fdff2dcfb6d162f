// Ray scene export: while the export stream is open, the exportable primitives
// write entries (transform, object, material) instead of drawing.
#pragma once

#include "common/safe_file_writer.h"

#include <string>

// Starts an export to path: warns on stderr, opens the file (through
// SafeFileWriter) and writes the header, camera and light. False, with the
// reason in error, when no path is given or the file cannot be opened.
bool beginRayExport(const char* path, SaveOptions options, std::string& error);

// beginRayExport without the warning, for a caller that writes many files in
// one run and warns once. False, with the reason in error, as beginRayExport.
bool openRayExport(const char* path, SaveOptions options, std::string& error);

// openRayExport into a writer opened earlier and kept by the caller until the
// export ends (a run opens its files before it draws). False, with the writer's
// reason in error, when the writer failed to open.
bool openRayExport(SafeFileWriter& writer, std::string& error);

// An export into memory, for a caller that writes the file elsewhere (another
// process). False, with the reason in error, when no memory stream can be had.
bool openRayExportToMemory(std::string& error);

// Closes an export into memory and gives its text. False, with the reason in
// error, when no export into memory is open or memory ran out while it was written.
bool endRayExportToMemory(std::string& text, std::string& error);

// The warning every ray scene export gives on standard error.
void warnOfRayExport();

// Closes the export and puts the file in place. False, with the reason in error,
// when no export is open or anything could not be written; the target is then
// left as it was.
bool endRayExport(std::string& error);

// Closes the export without putting the file in place; the target is left as it was.
void abandonRayExport();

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
