// The small vector and matrix arithmetic the subsystems share: a 3-vector with
// dot and cross products, its length and direction; a 4x4 matrix as OpenGL keeps
// it, with its product, its inverses and the transform of points and directions;
// pi. The templates serve code in floats and in doubles alike.
#pragma once

#include <cmath>

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;

template <typename T> struct Vec3T {
    T x, y, z;

    // The coordinate on axis (0 x, 1 y, 2 z).
    T operator[](int axis) const { return axis == 0 ? x : axis == 1 ? y : z; }
};

using Vec3f = Vec3T<float>;
using Vec3d = Vec3T<double>;

// The vector of the first three numbers at p, and those numbers set from v.
template <typename T> Vec3T<T> vec3At(const T* p) { return {p[0], p[1], p[2]}; }
template <typename T> void store(Vec3T<T> v, T* p) {
    p[0] = v.x;
    p[1] = v.y;
    p[2] = v.z;
}

template <typename T> Vec3T<T> operator+(Vec3T<T> a, Vec3T<T> b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

template <typename T> Vec3T<T> operator-(Vec3T<T> a, Vec3T<T> b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

template <typename T> Vec3T<T> operator-(Vec3T<T> a) { return {-a.x, -a.y, -a.z}; }

template <typename T> Vec3T<T> operator*(Vec3T<T> a, T s) { return {a.x * s, a.y * s, a.z * s}; }

template <typename T> Vec3T<T> operator/(Vec3T<T> a, T s) { return {a.x / s, a.y / s, a.z / s}; }

template <typename T> T dot(Vec3T<T> a, Vec3T<T> b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

template <typename T> Vec3T<T> cross(Vec3T<T> a, Vec3T<T> b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

template <typename T> T length(Vec3T<T> v) { return std::sqrt(dot(v, v)); }

// The unit vector along v, by the reciprocal of its length (the camera's
// arithmetic); a zero (or non-finite) vector gives zero instead of NaNs.
template <typename T> Vec3T<T> normalised(Vec3T<T> v) {
    T size = length(v);
    if (!(size > T(0)) || !std::isfinite(size))
        return {T(0), T(0), T(0)};
    return v * (T(1) / size);
}

// Divides v by its length in place; false, with v left as it was, for a vector
// of no length (or a non-finite one), which has no direction.
template <typename T> bool normalise(Vec3T<T>& v) {
    const T size = length(v);
    if (!(size > T(0)) || !std::isfinite(size))
        return false;
    v = {v.x / size, v.y / size, v.z / size};
    return true;
}

template <typename T> bool isZero(Vec3T<T> v) { return v.x == T(0) && v.y == T(0) && v.z == T(0); }

// A 4x4 matrix, column-major as OpenGL keeps it (glGetDoublev, glLoadMatrixd):
// the entry of row r and column c is at [4 * c + r]. All zeros unless set.
template <typename T> struct Mat4T {
    T entries[16] = {};

    static Mat4T identity() {
        Mat4T m;
        for (int i = 0; i < 16; i += 5)
            m.entries[i] = T(1);
        return m;
    }

    T& operator[](int i) { return entries[i]; }
    T operator[](int i) const { return entries[i]; }
    T at(int row, int column) const { return entries[4 * column + row]; }
    T* data() { return entries; }
    const T* data() const { return entries; }

    // The first three entries of a column (column 3: the translation) and of a row.
    Vec3T<T> column(int c) const { return vec3At(entries + 4 * c); }
    Vec3T<T> row(int r) const { return {entries[r], entries[4 + r], entries[8 + r]}; }
};

using Mat4f = Mat4T<float>;
using Mat4d = Mat4T<double>;

// a x b: the transform b, then a.
template <typename T> Mat4T<T> operator*(const Mat4T<T>& a, const Mat4T<T>& b) {
    Mat4T<T> product;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            T sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a.at(row, k) * b.at(k, column);
            product[4 * column + row] = sum;
        }
    return product;
}

// The first three rows of m times (v, w): w = 1 moves a point, w = 0 turns a
// direction, and a light's position carries its own w.
template <typename T> Vec3T<T> transform(const Mat4T<T>& m, Vec3T<T> v, T w) {
    return {dot(m.row(0), v) + m[12] * w, dot(m.row(1), v) + m[13] * w,
            dot(m.row(2), v) + m[14] * w};
}
template <typename T> Vec3T<T> transformPoint(const Mat4T<T>& m, Vec3T<T> p) {
    return transform(m, p, T(1));
}
template <typename T> Vec3T<T> transformDirection(const Mat4T<T>& m, Vec3T<T> d) {
    return transform(m, d, T(0));
}

// The inverse of a rigid transform (a rotation and a translation, as the viewing
// transform is): the transposed rotation, and minus it times the translation.
template <typename T> Mat4T<T> inverseRigid(const Mat4T<T>& m) {
    Mat4T<T> inverse;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            inverse[4 * c + r] = m[4 * r + c];
        inverse[12 + r] = -dot(m.column(r), m.column(3));
    }
    inverse[15] = 1;
    return inverse;
}

// The inverse of any affine transform (bottom row 0 0 0 1), through the 3x3
// cofactors; the identity for a singular one, which has none.
template <typename T> Mat4T<T> inverseAffine(const Mat4T<T>& m) {
    T cofactor[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const int r1 = (r + 1) % 3, r2 = (r + 2) % 3;
            const int c1 = (c + 1) % 3, c2 = (c + 2) % 3;
            cofactor[r][c] = m.at(r1, c1) * m.at(r2, c2) - m.at(r1, c2) * m.at(r2, c1);
        }
    const T determinant =
        m.at(0, 0) * cofactor[0][0] + m.at(0, 1) * cofactor[0][1] + m.at(0, 2) * cofactor[0][2];
    Mat4T<T> inverse = Mat4T<T>::identity();
    if (determinant == 0)
        return inverse;
    // The inverse of the 3x3 part is the transposed cofactor matrix over the determinant.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            inverse[4 * c + r] = cofactor[c][r] / determinant;
    for (int r = 0; r < 3; ++r)
        inverse[12 + r] = -dot(inverse.row(r), m.column(3));
    return inverse;
}
