// A 3-vector with the few operations the camera needs; the template also serves
// code that works in doubles.
#pragma once

#include <cmath>

template <typename T> struct Vec3T {
    T x, y, z;
};

using Vec3f = Vec3T<float>;

template <typename T> Vec3T<T> operator+(Vec3T<T> a, Vec3T<T> b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

template <typename T> Vec3T<T> operator-(Vec3T<T> a, Vec3T<T> b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

template <typename T> Vec3T<T> operator*(Vec3T<T> a, T s) { return {a.x * s, a.y * s, a.z * s}; }

template <typename T> Vec3T<T> cross(Vec3T<T> a, Vec3T<T> b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

template <typename T> T length(Vec3T<T> v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// The unit vector along v; a zero (or non-finite) vector gives zero instead of NaNs.
template <typename T> Vec3T<T> normalised(Vec3T<T> v) {
    T size = length(v);
    if (!(size > T(0)) || !std::isfinite(size))
        return {T(0), T(0), T(0)};
    return v * (T(1) / size);
}

template <typename T> bool isZero(Vec3T<T> v) { return v.x == T(0) && v.y == T(0) && v.z == T(0); }
