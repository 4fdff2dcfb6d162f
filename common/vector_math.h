// The small vector and matrix arithmetic the subsystems share: a 3-vector with
// dot and cross products, its length and direction, the inverse of a rigid
// transform and pi. The template serves code in floats and in doubles alike.
#pragma once

#include <cmath>

constexpr double kPi = 3.14159265358979323846;

template <typename T> struct Vec3T {
    T x, y, z;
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

template <typename T> Vec3T<T> operator*(Vec3T<T> a, T s) { return {a.x * s, a.y * s, a.z * s}; }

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

// The inverse of a rigid column-major 4x4 transform (a rotation and a
// translation, as the viewing transform is): the transposed rotation, and minus
// it times the translation.
inline void invertRigid(const double m[16], double inverse[16]) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            inverse[4 * c + r] = m[4 * r + c];
        inverse[4 * r + 3] = 0;
        inverse[12 + r] = -(m[4 * r] * m[12] + m[4 * r + 1] * m[13] + m[4 * r + 2] * m[14]);
    }
    inverse[15] = 1;
}
