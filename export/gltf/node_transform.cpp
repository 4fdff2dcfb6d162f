// TRS nodes of affine matrices: the column test, the one-node form, and the
// split through the symmetric stretch's eigenvectors (Jacobi rotations).
#include "export/gltf/node_transform.h"

#include "common/vector_math.h"

#include <cmath>

namespace {

using Mat3 = double[3][3];  // by rows

void linearPart(const Mat4d& m, Mat3 a) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            a[r][c] = m.at(r, c);
}

double determinant(const Mat3 a) {
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
           a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

// Eigenvectors (the columns of v) and eigenvalues of the symmetric s, by cyclic
// Jacobi rotations; a diagonal s leaves v the identity.
void symmetricEigen(Mat3 s, Mat3 v, double values[3]) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            v[r][c] = r == c ? 1 : 0;
    for (int sweep = 0; sweep < 50; ++sweep) {
        // Both sums are of squares, so the limit of 1e-34 means off-diagonal entries about 1e-17
        // the size of the diagonal, below what a double can resolve.
        const double off = s[0][1] * s[0][1] + s[0][2] * s[0][2] + s[1][2] * s[1][2];
        const double diagonal = s[0][0] * s[0][0] + s[1][1] * s[1][1] + s[2][2] * s[2][2];
        if (off <= 1e-34 * diagonal || off == 0)
            break;
        for (int p = 0; p < 2; ++p)
            for (int q = p + 1; q < 3; ++q) {
                // An entry already zero needs no rotation, and theta would divide by it.
                if (s[p][q] == 0)
                    continue;
                const double theta = (s[q][q] - s[p][p]) / (2 * s[p][q]);
                // t is the tangent of the smaller angle that clears s[p][q], at most 45 degrees.
                // With s[p][p] = s[q][q] = 2 and s[p][q] = 1, theta is 0 and t is 1, and the
                // diagonal becomes 1 and 3. Theta 0 must count as positive here, or t would be 0
                // and nothing would turn.
                const double t = (theta >= 0 ? 1 : -1) /
                                 (std::fabs(theta) + std::sqrt(theta * theta + 1));
                const double c = 1 / std::sqrt(t * t + 1), sn = t * c;
                for (int k = 0; k < 3; ++k) {  // s = J^T s J
                    // Both old values are read before either is written, as each new one needs
                    // both.
                    const double kp = s[k][p], kq = s[k][q];
                    s[k][p] = c * kp - sn * kq;
                    s[k][q] = sn * kp + c * kq;
                }
                // The row pass works on the result of the column pass; only the two together clear
                // s[p][q] and keep s symmetric. A later pair can fill the entry again, hence the
                // repeated sweeps.
                for (int k = 0; k < 3; ++k) {
                    const double pk = s[p][k], qk = s[q][k];
                    s[p][k] = c * pk - sn * qk;
                    s[q][k] = sn * pk + c * qk;
                }
                // v takes the column pass only, so its column k stays the partner of s[k][k]. The
                // eigenvalues come out unsorted, and callers must pair them by index.
                for (int k = 0; k < 3; ++k) {  // v = v J
                    const double kp = v[k][p], kq = v[k][q];
                    v[k][p] = c * kp - sn * kq;
                    v[k][q] = sn * kp + c * kq;
                }
            }
    }
    for (int k = 0; k < 3; ++k)
        values[k] = s[k][k];
}

// Fills the rows of w that are missing (zero) so that w is orthonormal and right-handed.
void completeRows(Mat3 w, const bool given[3]) {
    bool present[3] = {given[0], given[1], given[2]};
    const int count = present[0] + present[1] + present[2];
    if (count == 0) {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                w[r][c] = r == c ? 1 : 0;
        return;
    }
    if (count == 1) {
        // Any direction across the known row: its cross product with the axis it leans on least.
        const int known = present[0] ? 0 : present[1] ? 1 : 2;
        const Vec3d row = vec3At(w[known]);
        int least = 0;
        for (int k = 1; k < 3; ++k)
            if (std::fabs(row[k]) < std::fabs(row[least]))
                least = k;
        const Vec3d axis{least == 0 ? 1.0 : 0.0, least == 1 ? 1.0 : 0.0, least == 2 ? 1.0 : 0.0};
        Vec3d next = cross(row, axis);
        normalise(next);
        store(next, w[(known + 1) % 3]);
        present[(known + 1) % 3] = true;
    }
    for (int missing = 0; missing < 3; ++missing)
        if (!present[missing]) {
            Vec3d across = cross(vec3At(w[(missing + 1) % 3]), vec3At(w[(missing + 2) % 3]));
            normalise(across);
            store(across, w[missing]);
        }
}

} // namespace

bool isTrsMatrix(const Mat4d& m, double tolerance) {
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j) {
            const Vec3d a = m.column(i), b = m.column(j);
            const double scale = std::sqrt(dot(a, a) * dot(b, b));
            if (std::fabs(dot(a, b)) > tolerance * scale)
                return false;
        }
    return true;
}

NodeTrs trsOfMatrix(const Mat4d& m) {
    NodeTrs node;
    store(m.column(3), node.translation);
    // Rotation rows from the normalised columns; a column of no length is completed.
    Mat3 rotationT;  // rows are the rotation's columns
    bool present[3];
    for (int c = 0; c < 3; ++c) {
        Vec3d axis = m.column(c);
        node.scale[c] = length(axis);
        present[c] = normalise(axis);
        store(present[c] ? axis : Vec3d{0, 0, 0}, rotationT[c]);
    }
    completeRows(rotationT, present);
    if (determinant(rotationT) < 0) {  // a mirror: one scale turns negative
        node.scale[0] = -node.scale[0];
        for (double& value : rotationT[0])
            value = -value;
    }
    Mat3 rotation;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            rotation[r][c] = rotationT[c][r];
    quaternionOfRotation(rotation, node.rotation);
    return node;
}

NodeSplit splitMatrix(const Mat4d& m) {
    Mat3 a;
    linearPart(m, a);
    // The stretch A A^T = V D^2 V^T.
    Mat3 stretch, v;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            stretch[r][c] = dot(m.row(r), m.row(c));
    double values[3];
    symmetricEigen(stretch, v, values);
    if (determinant(v) < 0)
        for (int r = 0; r < 3; ++r)
            v[r][2] = -v[r][2];

    // W = D^-1 V^T A, row by row; rows of a zero stretch are completed.
    double d[3];
    const double largest = std::sqrt(std::fmax(values[0], std::fmax(values[1], values[2])));
    Mat3 w;
    bool present[3];
    for (int k = 0; k < 3; ++k) {
        d[k] = std::sqrt(std::fmax(values[k], 0.0));
        present[k] = d[k] > 1e-12 * largest && d[k] > 0;
        for (int c = 0; c < 3; ++c) {
            const double projected = v[0][k] * a[0][c] + v[1][k] * a[1][c] + v[2][k] * a[2][c];
            w[k][c] = present[k] ? projected / d[k] : 0;
        }
        if (!present[k])
            d[k] = 0;
    }
    completeRows(w, present);
    if (determinant(w) < 0) {  // a mirror: the last scale turns negative
        d[2] = -d[2];
        for (double& value : w[2])
            value = -value;
    }

    NodeSplit split;
    for (int k = 0; k < 3; ++k) {
        split.parent.translation[k] = m[12 + k];
        split.parent.scale[k] = d[k];
    }
    quaternionOfRotation(v, split.parent.rotation);
    quaternionOfRotation(w, split.child.rotation);
    return split;
}

Mat4d matrixOfTrs(const NodeTrs& node) {
    const double x = node.rotation[0], y = node.rotation[1], z = node.rotation[2],
                 w = node.rotation[3];
    const Mat3 r = {{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
                    {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
                    {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}};
    Mat4d m;
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
            m[4 * c + row] = r[row][c] * node.scale[c];
    for (int k = 0; k < 3; ++k)
        m[12 + k] = node.translation[k];
    m[15] = 1;
    return m;
}

void quaternionOfRotation(const double r[3][3], double q[4]) {
    const double trace = r[0][0] + r[1][1] + r[2][2];
    // Each branch divides by four times the component it takes from the root, so it must pick a
    // large one. A positive trace means w is above 0.5; otherwise the largest diagonal entry marks
    // the largest of x, y and z. A half turn about x, diag(1, -1, -1), has trace -1, s = 4 and
    // gives (1, 0, 0, 0).
    if (trace > 0) {
        const double s = 2 * std::sqrt(trace + 1);
        q[3] = s / 4;
        q[0] = (r[2][1] - r[1][2]) / s;
        q[1] = (r[0][2] - r[2][0]) / s;
        q[2] = (r[1][0] - r[0][1]) / s;
    } else if (r[0][0] > r[1][1] && r[0][0] > r[2][2]) {
        const double s = 2 * std::sqrt(1 + r[0][0] - r[1][1] - r[2][2]);
        q[3] = (r[2][1] - r[1][2]) / s;
        q[0] = s / 4;
        q[1] = (r[0][1] + r[1][0]) / s;
        q[2] = (r[0][2] + r[2][0]) / s;
    } else if (r[1][1] > r[2][2]) {
        const double s = 2 * std::sqrt(1 + r[1][1] - r[0][0] - r[2][2]);
        q[3] = (r[0][2] - r[2][0]) / s;
        q[0] = (r[0][1] + r[1][0]) / s;
        q[1] = s / 4;
        q[2] = (r[1][2] + r[2][1]) / s;
    } else {
        const double s = 2 * std::sqrt(1 + r[2][2] - r[0][0] - r[1][1]);
        q[3] = (r[1][0] - r[0][1]) / s;
        q[0] = (r[0][2] + r[2][0]) / s;
        q[1] = (r[1][2] + r[2][1]) / s;
        q[2] = s / 4;
    }
    // Takes out the rounding left in the matrix, so that the quaternion has unit length.
    const double size = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    for (int k = 0; k < 4; ++k)
        q[k] /= size;
    if (q[3] < 0)  // one of the two signs, so equal rotations compare equal
        for (int k = 0; k < 4; ++k)
            q[k] = -q[k];
}
