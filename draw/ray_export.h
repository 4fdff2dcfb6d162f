// Ray scene export: while the export stream is open, the exportable primitives
// write entries (transform, object, material) instead of drawing.
#pragma once

#include "common/safe_file_writer.h"

#include <string>

// Starts an export to path: warns on stderr, opens the file (through
// SafeFileWriter) and writes the header, camera and light. False when it cannot be opened.
bool beginRayExport(const char* path, SaveOptions options = {});

// beginRayExport without the warning, for a caller that writes many files in
// one run and warns once.
bool openRayExport(const char* path, SaveOptions options = {});

// openRayExport into a writer opened earlier and kept by the caller until the
// export ends (a run opens its files before it draws); a writer that failed to
// open fails with its error.
bool openRayExport(SafeFileWriter& writer);

// An export into memory, for a caller that writes the file elsewhere (another
// process). False, with rayExportError() set, when no memory stream can be had.
bool openRayExportToMemory();

// Closes an export into memory and gives its text. False, with rayExportError()
// set, when memory ran out while it was written.
bool endRayExportToMemory(std::string* text);

// The warning every ray scene export gives on standard error.
void warnOfRayExport();

// Closes the export and puts the file in place. False when anything could not be
// written; the target is then left as it was and rayExportError() says why.
bool endRayExport();

// Closes the export without putting the file in place; the target is left as it was.
void abandonRayExport();

// Why the last export failed to open or to be written.
const std::string& rayExportError();

// The current model-view matrix, row by row, as an open transform( call.
void writeRayTransform();
// The current diffuse colour as both the diffuse and the ambient colour.
void writeRayMaterial();

// Complete entries of the four exportable primitives.
void writeRaySphere(double radius);
void writeRayBox(double x, double y, double z);
void writeRayCylinder(double height, double bottomRadius, double topRadius);
void writeRayTriangle(double x1, double y1, double z1, double x2, double y2, double z2, double x3,
                      double y3, double z3);
