// Affine matrices as scene-file nodes, each of which may only hold a
// translation, a rotation and a scale (T * R * S): a matrix of that form gives
// one node; a sheared one (a scale ahead of rotations) gives a parent and a
// child whose product is the matrix. Pure arithmetic.
#pragma once

#include "common/vector_math.h"

struct NodeTrs {
    double translation[3] = {0, 0, 0};
    double rotation[4] = {0, 0, 0, 1};  // unit quaternion x, y, z, w
    double scale[3] = {1, 1, 1};
};

struct NodeSplit {
    NodeTrs parent;
    NodeTrs child;  // no translation; the shape's node
};

// True when the matrix's linear part has orthogonal columns, so that one node
// holds it: no two columns' dot product above tolerance times their lengths.
bool isTrsMatrix(const Mat4d& m, double tolerance = 1e-9);

// The one node of a matrix for which isTrsMatrix holds; the parts of its linear
// part off its columns' directions are dropped.
NodeTrs trsOfMatrix(const Mat4d& m);

// Any affine matrix as parent * child: parent = T * V * D and child = W, from
// M's linear part A = V * D * W with V and W rotations and D diagonal (V D V^T
// is the stretch A A^T's square root, so V stays the identity when the stretch
// lies along the axes). Exact to rounding for every A, also a singular one.
NodeSplit splitMatrix(const Mat4d& m);

// T * R * S.
Mat4d matrixOfTrs(const NodeTrs& node);

// The unit quaternion (x, y, z, w) of a proper rotation matrix given by rows.
void quaternionOfRotation(const double rows[3][3], double quaternion[4]);
