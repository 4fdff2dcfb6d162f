// The primitive shapes' vertices, vertex for vertex as they reach OpenGL: GLU's
// sphere, cylinder and disk loops with GLU's normals and texture coordinates,
// the box's faces, the triangle and the open cone's fan, batch by batch as
// glBegin and glEnd enclose them (draw/mesh_triangles.h makes triangles of
// them). Pure arithmetic, no OpenGL, so scene files can carry what the view shows.
#pragma once

#include <vector>

struct MeshVertex {
    float position[3];  // in the shape's frame
    float normal[3];    // as handed to OpenGL, not normalised
    float texCoord[2];  // (s, t) as OpenGL takes them; 0 where the shape gives none
};

// How a batch's vertices make faces, as the OpenGL modes of the same names.
enum class BatchMode { Triangles, TriangleFan, QuadStrip, Quads };

// The vertices of one glBegin/glEnd pair, each with the normal and texture
// coordinate current when it was given.
struct VertexBatch {
    BatchMode mode;
    std::vector<MeshVertex> vertices;
};

using ShapeBatches = std::vector<VertexBatch>;

// gluSphere with slices = stacks = n, textured, normals outward.
ShapeBatches sphereBatches(double radius, int n);

// gluCylinder's side with slices = stacks = n, then the bottom cap (a gluDisk
// facing -z) when bottomRadius > 0 and the top cap (facing +z, at z = height)
// when topRadius > 0, with n slices and loops each.
ShapeBatches cylinderBatches(double height, double bottomRadius, double topRadius, int n);

// The unit cube's six quads scaled to (x, y, z), with the normals OpenGL derives
// under that scale.
ShapeBatches boxBatches(double x, double y, double z);

// One triangle with the normal (p2 - p1) x (p3 - p1); corners x1, y1, z1, ..., z3.
ShapeBatches triangleBatches(const double corners[9]);

// The open cone's fan of the given divisions. Its apex takes the normal current
// before the shape, which the caller passes.
ShapeBatches openConeBatches(double height, double radius, int divisions,
                             const float apexNormal[3]);

// The normal the shade's open cone finds current: its back, the cylinder drawn
// just before it, ends with its top cap's (0, 0, 1).
extern const float kOpenConeApexNormal[3];
