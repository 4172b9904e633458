/*
 * Builds, blends and measures rotations, and builds and applies the 4×4 matrices made from them.
 * Directions become quaternions through an orthonormal basis or a from-to turn, and most blending
 * ends in a normalisation so that rounding does not build up. RotateTowards rests on Angle and
 * Slerp, and Slerp hands nearly equal inputs to Lerp. TRS turns a rotation into matrix columns,
 * which the multiply methods then apply to points and vectors.
 */
#include "engine/math/Quaternion.h"

#include <cmath>

namespace engine {

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
    Vector3 n = axis.Normalized();
    // A zero axis has no direction to turn about, so the result is no rotation.
    if (n.SqrMagnitude() == 0.0f) return Identity();
    float half = degrees * kDeg2Rad * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(float x, float y, float z) {
    // AngleAxis(y, up) * AngleAxis(x, right) * AngleAxis(z, forward), multiplied out.
    // Most rotations turn about one or two axes: an angle of zero costs no sine.
    auto half = [](float degrees, float& s, float& c) {
        if (degrees == 0) {
            s = 0;
            c = 1;
            return;
        }
        const float h = degrees * kDeg2Rad * 0.5f;
        s = std::sin(h);
        c = std::cos(h);
    };
    float sx, cx, sy, cy, sz, cz;
    half(x, sx, cx);
    half(y, sy, cy);
    half(z, sz, cz);
    // Euler(0, 90, 0) has sy = cy = 0.7071 with the other sines 0 and cosines 1, which leaves (0,
    // 0.7071, 0, 0.7071).
    return {cy * sx * cz + sy * cx * sz, sy * cx * cz - cy * sx * sz, cy * cx * sz - sy * sx * cz,
            cy * cx * cz + sy * sx * sz};
}

Quaternion Quaternion::Normalized() const {
    float m = std::sqrt(x * x + y * y + z * z + w * w);
    // Dividing by a length this small would magnify rounding noise, or divide by zero.
    if (m < 1e-8f) return Identity();
    return {x / m, y / m, z / m, w / m};
}

// Expects perpendicular unit vectors. Each branch recovers one component from the diagonal and
// divides by s, four times that component. The branches pick a component of at least about 0.5 in
// size, so s stays near 2 or more. A half turn about +Y has trace -1 and takes the u.y branch: s =
// 4 and q = (0, 1, 0, 0).
static Quaternion FromBasis(Vector3 r, Vector3 u, Vector3 f) {
    // Rotation matrix with columns r, u, f.
    float trace = r.x + u.y + f.z;
    Quaternion q;
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(u.z - f.y) / s, (f.x - r.z) / s, (r.y - u.x) / s, 0.25f * s};
    } else if (r.x > u.y && r.x > f.z) {
        float s = std::sqrt(1.0f + r.x - u.y - f.z) * 2.0f;
        q = {0.25f * s, (u.x + r.y) / s, (f.x + r.z) / s, (u.z - f.y) / s};
    } else if (u.y > f.z) {
        float s = std::sqrt(1.0f + u.y - r.x - f.z) * 2.0f;
        q = {(u.x + r.y) / s, 0.25f * s, (f.y + u.z) / s, (f.x - r.z) / s};
    } else {
        float s = std::sqrt(1.0f + f.z - r.x - u.y) * 2.0f;
        q = {(f.x + r.z) / s, (f.y + u.z) / s, 0.25f * s, (r.y - u.x) / s};
    }
    return q.Normalized();
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    Vector3 f = forward.Normalized();
    if (f.SqrMagnitude() == 0.0f) return Identity();
    Vector3 r = Vector3::Cross(up, f);
    // A short cross product means `up` is zero or nearly parallel to forward, so it cannot give a
    // dependable right vector.
    if (r.SqrMagnitude() < 1e-10f) {
        // Looking straight along `up`: pick any right vector.
        return FromToRotation(Vector3::Forward(), f);
    }
    r = r.Normalized();
    // Already unit length, since f and r are perpendicular unit vectors. The order f × r matters:
    // swapping it would point up downwards.
    Vector3 u = Vector3::Cross(f, r);
    return FromBasis(r, u, f);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    Vector3 a = from.Normalized(), b = to.Normalized();
    float d = Vector3::Dot(a, b);
    if (d > 1.0f - 1e-6f) return Identity();
    // For opposite vectors the cross product vanishes and 1 + d nears 0, so the general formula
    // below has no axis. Any perpendicular axis serves for the half turn; the second cross product
    // covers a vector lying along the X axis.
    if (d < -1.0f + 1e-6f) {
        Vector3 axis = Vector3::Cross(Vector3::Right(), a);
        if (axis.SqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::Up(), a);
        return AngleAxis(180.0f, axis);
    }
    Vector3 c = Vector3::Cross(a, b);
    // The cross product has length sin(angle) and 1 + d is 1 + cos(angle), which is the half-angle
    // quaternion times 2 cos(angle / 2). Normalising removes that factor without trigonometry. At
    // 90 degrees both parts are 1 and become 0.7071.
    return Quaternion{c.x, c.y, c.z, 1.0f + d}.Normalized();
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
    t = Mathf::Clamp01(t);
    // q and -q are the same rotation; flipping b when the dot is negative makes the blend take the
    // shorter way round.
    if (Dot(a, b) < 0.0f) b = {-b.x, -b.y, -b.z, -b.w};
    return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
        .Normalized();
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
    t = Mathf::Clamp01(t);
    float d = Dot(a, b);
    if (d < 0.0f) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // sin(theta) is close to 0 here and would be a poor divisor. The limit is a theta of about 1.8
    // degrees, or 3.6 degrees of rotation, where a normalised straight blend is nearly the same.
    if (d > 0.9995f) return Lerp(a, b, t);
    float theta = std::acos(Mathf::Clamp(d, -1.0f, 1.0f));
    float s = std::sin(theta);
    float wa = std::sin((1.0f - t) * theta) / s, wb = std::sin(t * theta) / s;
    return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
        .Normalized();
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
    // The absolute value treats q and -q as equal. The dot is the cosine of half the angle between
    // the rotations, hence the doubling below.
    float d = std::fabs(Dot(a.Normalized(), b.Normalized()));
    // Rotations closer than about 0.16 degrees count as equal, which lets RotateTowards finish
    // exactly on its goal.
    if (d > 1.0f - 1e-6f) return 0.0f;
    return std::acos(std::fmin(d, 1.0f)) * 2.0f * kRad2Deg;
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
    float angle = Angle(from, to);
    // Also keeps the division below from dividing by zero.
    if (angle == 0.0f) return to;
    // With 90 degrees to go and maxDegrees of 30, t is 1/3. A negative maxDegrees gives a negative
    // t, which Slerp clamps to 0, so nothing turns.
    return Slerp(from, to, std::fmin(1.0f, maxDegrees / angle));
}

Vector3 Quaternion::EulerAngles() const {
    // Matrix elements of R = Ry * Rx * Rz; m12 = -sin(pitch).
    Quaternion q = Normalized();
    float m12 = 2.0f * (q.y * q.z - q.w * q.x);
    float pitch, yaw, roll;
    // Rounding can push the sine just past 1, where asin would return NaN.
    float sp = Mathf::Clamp(-m12, -1.0f, 1.0f);
    if (std::fabs(sp) < 0.99999f) {
        pitch = std::asin(sp);
        // m02 and m22 are sin(yaw) and cos(yaw) times cos(pitch), and m10 and m11 are the same for
        // roll. The shared factor cancels in atan2 while cos(pitch) is clearly above 0, which the
        // test above ensures.
        float m02 = 2.0f * (q.x * q.z + q.w * q.y);
        float m22 = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
        float m10 = 2.0f * (q.x * q.y + q.w * q.z);
        float m11 = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
        yaw = std::atan2(m02, m22);
        roll = std::atan2(m10, m11);
    } else {
        // Gimbal lock: put everything into yaw.
        pitch = sp > 0 ? kPi / 2 : -kPi / 2;
        float m01 = 2.0f * (q.x * q.y - q.w * q.z);
        float m00 = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
        yaw = std::atan2(-m01, m00);
        roll = 0.0f;
    }
    auto wrap = [](float rad) {
        float d = Mathf::Repeat(rad * kRad2Deg, 360.0f);
        // Repeat clamps to a closed range, so a tiny negative angle can round to exactly 360; it
        // becomes 0 to keep the range half open. A pitch of -30 comes out as 330.
        return d >= 360.0f ? 0.0f : d;
    };
    return {wrap(pitch), wrap(yaw), wrap(roll)};
}

Matrix4x4 Matrix4x4::TRS(Vector3 t, Quaternion r, Vector3 s) {
    Matrix4x4 out;
    // The columns are the rotated axes, each stretched by its own scale, so a point is scaled
    // first, then rotated, then moved.
    Vector3 cx = r * Vector3::Right() * s.x, cy = r * Vector3::Up() * s.y, cz = r * Vector3::Forward() * s.z;
    out.m[0] = cx.x, out.m[1] = cx.y, out.m[2] = cx.z, out.m[3] = 0;
    out.m[4] = cy.x, out.m[5] = cy.y, out.m[6] = cy.z, out.m[7] = 0;
    out.m[8] = cz.x, out.m[9] = cz.y, out.m[10] = cz.z, out.m[11] = 0;
    out.m[12] = t.x, out.m[13] = t.y, out.m[14] = t.z, out.m[15] = 1;
    return out;
}

Matrix4x4 Matrix4x4::Perspective(float fovYDegrees, float aspect, float zNear, float zFar) {
    Matrix4x4 p;
    float f = 1.0f / std::tan(fovYDegrees * kDeg2Rad * 0.5f);
    // A new matrix starts as the identity, so its diagonal must be cleared; a leftover 1 at (3, 3)
    // would spoil w.
    for (float& v : p.m) v = 0;
    p.At(0, 0) = f / aspect;
    p.At(1, 1) = f;
    p.At(2, 2) = (zFar + zNear) / (zFar - zNear);
    p.At(2, 3) = -2.0f * zFar * zNear / (zFar - zNear);
    // Copies view-space z into w, so the later divide shrinks distant points. With zNear = 1 and
    // zFar = 3 the depth row is 2z - 3: z = 1 gives -1 / 1 = -1 and z = 3 gives 3 / 3 = 1.
    p.At(3, 2) = 1.0f;
    return p;
}

Matrix4x4 Matrix4x4::Orthographic(float l, float r, float b, float t, float n, float f) {
    Matrix4x4 o;
    // Maps each range onto [-1, 1]: l = 0 and r = 800 give scale 0.0025 and offset -1, so x = 800
    // lands on 1. Opposite bounds must differ. The identity's last row stays, so w remains 1.
    o.At(0, 0) = 2.0f / (r - l);
    o.At(1, 1) = 2.0f / (t - b);
    o.At(2, 2) = 2.0f / (f - n);
    o.At(0, 3) = -(r + l) / (r - l);
    o.At(1, 3) = -(t + b) / (t - b);
    o.At(2, 3) = -(f + n) / (f - n);
    return o;
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
    Matrix4x4 out;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            float s = 0;
            // Row of this times column of o, so the product applies o first and this matrix
            // second.
            for (int k = 0; k < 4; ++k) s += At(r, k) * o.At(k, c);
            out.At(r, c) = s;
        }
    return out;
}

Vector4 Matrix4x4::operator*(Vector4 v) const {
    return {At(0, 0) * v.x + At(0, 1) * v.y + At(0, 2) * v.z + At(0, 3) * v.w,
            At(1, 0) * v.x + At(1, 1) * v.y + At(1, 2) * v.z + At(1, 3) * v.w,
            At(2, 0) * v.x + At(2, 1) * v.y + At(2, 2) * v.z + At(2, 3) * v.w,
            At(3, 0) * v.x + At(3, 1) * v.y + At(3, 2) * v.z + At(3, 3) * v.w};
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
    Vector4 r = *this * Vector4{p.x, p.y, p.z, 1.0f};
    // Keeps the divide defined for a point whose w is practically zero.
    float w = std::fabs(r.w) > 1e-12f ? r.w : 1e-12f;
    return {r.x / w, r.y / w, r.z / w};
}

Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
    // Drops w without dividing, which is right only while the bottom row is 0, 0, 0, 1, as TRS
    // leaves it.
    Vector4 r = *this * Vector4{p.x, p.y, p.z, 1.0f};
    return {r.x, r.y, r.z};
}

Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
    // A w of 0 cancels the translation column; rotation and scale still apply, so the length can
    // change.
    Vector4 r = *this * Vector4{v.x, v.y, v.z, 0.0f};
    return {r.x, r.y, r.z};
}

Matrix4x4 Matrix4x4::Inverse() const {
    // Cofactor expansion (general 4×4).
    const float* a = m;
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Reuses the cofactors already computed: the first column of the matrix times the first row of
    // the undivided inverse.
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Matrix4x4 out;
    // A matrix with practically no determinant returns the identity that `out` starts as, so
    // callers get no failure signal.
    if (std::fabs(det) < 1e-20f) return out;
    for (int i = 0; i < 16; ++i) out.m[i] = inv[i] / det;
    return out;
}

} // namespace engine
