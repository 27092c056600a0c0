// Sections: poses and the mechanical range | the plant (one eye's muscles and tissues) | the
// healthy innervation | Hering's law (both eyes) | deviations.
#include "app/ocular_motility.hpp"

#include <algorithm>
#include <cmath>

namespace app {

namespace {
constexpr double kDeg = 0.017453292519943295;
enum : int { MR = 0, LR = 1, SR = 2, IR = 3, SO = 4, IO = 5 };

double clampd(double v, double lo, double hi) {
    return std::min(std::max(v, lo), hi);
}
} // namespace

// ---- Poses and the mechanical range -------------------------------------------------------------

EyePose poseOf(lv::Quat q, bool rightEye) {
    q = q.normalized();
    const lv::Vec3 d = q * lv::Vec3{0, 0, 1};
    const float yaw = std::atan2(d.x, d.z) * lv::kRad2Deg;
    const float up = std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * lv::kRad2Deg;
    // What is left after the Fick turns is a roll about the line of sight.
    const lv::Quat roll = lv::fromEuler({-up, yaw, 0}).conjugate() * q;
    float rollZ = 2.f * std::atan2(roll.z, roll.w) * lv::kRad2Deg; // + turns the top towards -x
    rollZ = std::remainder(rollZ, 360.f);
    EyePose p;
    p.abduction = rightEye ? yaw : -yaw;
    p.elevation = up;
    p.extorsion = rightEye ? -rollZ : rollZ;
    return p;
}

lv::Quat poseRotation(EyePose pose, bool rightEye) {
    const float yaw = rightEye ? pose.abduction : -pose.abduction;
    const float rollZ = rightEye ? -pose.extorsion : pose.extorsion;
    return lv::fromEuler({-pose.elevation, yaw, rollZ});
}

namespace {
double rangeMeasure(double abduction, double elevation) {
    const double h = abduction / (abduction >= 0 ? MechanicalRange::abduction : MechanicalRange::adduction);
    const double v = elevation / (elevation >= 0 ? MechanicalRange::elevation : MechanicalRange::depression);
    return h * h + v * v;
}
} // namespace

EyePose clampToMechanicalRange(EyePose pose) {
    const double r = rangeMeasure(pose.abduction, pose.elevation);
    if (r <= 1.0) return pose;
    const double f = 1.0 / std::sqrt(r);
    pose.abduction = float(pose.abduction * f);
    pose.elevation = float(pose.elevation * f);
    return pose;
}

bool withinMechanicalRange(EyePose pose, float toleranceDegrees) {
    const double slack = 1.0 + 2.0 * toleranceDegrees / MechanicalRange::elevation;
    return rangeMeasure(pose.abduction, pose.elevation) <= slack;
}

lv::Quat clampRotationToMechanicalRange(lv::Quat q, bool rightEye) {
    const EyePose pose = poseOf(q, rightEye);
    if (rangeMeasure(pose.abduction, pose.elevation) <= 1.0) return q;
    return poseRotation(clampToMechanicalRange(pose), rightEye);
}

FixingEye defaultFixingEye(const MuscleStrengths& right, const MuscleStrengths& left) {
    auto full = [](const MuscleStrengths& s) {
        return std::all_of(s.begin(), s.end(), [](float v) { return v >= 1.f; });
    };
    auto sum = [](const MuscleStrengths& s) {
        float t = 0;
        for (float v : s) t += v;
        return t;
    };
    const bool r = full(right), l = full(left);
    if (r != l) return r ? FixingEye::Right : FixingEye::Left;
    return sum(left) > sum(right) ? FixingEye::Left : FixingEye::Right;
}

// ---- The plant: each muscle pulls along its action with s x n x scale and stiffens by -----------
// s x n x activeStiffness x scale; relaxed muscles and the orbit are passive springs. The
// horizontal recti act about the vertical axis only; the vertical recti and the obliques act on
// elevation and torsion, by the angle between the line of sight and their muscle planes.

namespace {

struct Pose3 {
    double a = 0, e = 0, x = 0; // abduction, elevation, extorsion
};

Pose3 rawPlant(const Innervation& n, const MuscleStrengths& s, const PlantParameters& p) {
    Pose3 out;
    const double ka = p.activeStiffness, kp = p.passiveStiffness;
    // Horizontal.
    const double lr = s[LR] * n[LR], mr = s[MR] * n[MR];
    const double kh = p.orbitStiffness + (lr * ka + kp) + (mr * ka + kp);
    out.a = (lr - mr) / kh;
    // Vertical and torsional, at that horizontal position.
    const double follow = p.planeFollow;
    const double phiR = (kVerticalRectiPlane - follow * out.a) * kDeg;
    const double phiO = (kObliquePlane + follow * out.a) * kDeg;
    const double dR[2] = {std::cos(phiR), -std::sin(phiR)}; // superior rectus: elevates, intorts
    const double dO[2] = {std::cos(phiO), std::sin(phiO)};  // inferior oblique: elevates, extorts
    const double fv = p.verticalRectiScale, fo = p.obliqueScale;
    const double sr = s[SR] * n[SR], ir = s[IR] * n[IR], io = s[IO] * n[IO], so = s[SO] * n[SO];
    const double wR = fv * ((sr + ir) * ka + 2 * kp); // the pair's stiffness along dR
    const double wO = fo * ((io + so) * ka + 2 * kp);
    const double bR = fv * (sr - ir), bO = fo * (io - so);
    const double k00 = p.orbitStiffness + wR * dR[0] * dR[0] + wO * dO[0] * dO[0];
    const double k01 = wR * dR[0] * dR[1] + wO * dO[0] * dO[1];
    const double k11 = p.torsionStiffness + wR * dR[1] * dR[1] + wO * dO[1] * dO[1];
    const double b0 = bR * dR[0] + bO * dO[0], b1 = bR * dR[1] + bO * dO[1];
    const double det = k00 * k11 - k01 * k01;
    out.e = (k11 * b0 - k01 * b1) / det;
    out.x = (k00 * b1 - k01 * b0) / det;
    return out;
}

// Reciprocal innervation of the three pairs of one eye: uh abducts, uv drives the superior
// rectus against the inferior rectus, uo the inferior oblique against the superior oblique.
Innervation pairInnervation(double uh, double uv, double uo, double tonic) {
    auto n = [](double v) { return float(clampd(v, 0.0, 1.0)); };
    Innervation out{};
    out[LR] = n(tonic + uh);
    out[MR] = n(tonic - uh);
    out[SR] = n(tonic + uv);
    out[IR] = n(tonic - uv);
    out[IO] = n(tonic + uo);
    out[SO] = n(tonic - uo);
    return out;
}

constexpr MuscleStrengths kHealthy{1, 1, 1, 1, 1, 1};

} // namespace

EyePose plantPose(const Innervation& n, const MuscleStrengths& s, const PlantParameters& p) {
    const Pose3 r = rawPlant(n, s, p);
    return clampToMechanicalRange({float(r.a), float(r.e), float(r.x)});
}

// ---- The healthy innervation: the horizontal command by bisection (the abduction grows with it), ----
// then the two vertical commands by Newton's method at that horizontal position.

Innervation healthyInnervation(EyePose pose, const PlantParameters& p) {
    const double T = p.tonic;
    double lo = -1, hi = 1;
    for (int i = 0; i < 40; ++i) {
        const double mid = 0.5 * (lo + hi);
        if (rawPlant(pairInnervation(mid, 0, 0, T), kHealthy, p).a < pose.abduction)
            lo = mid;
        else
            hi = mid;
    }
    const double uh = 0.5 * (lo + hi);
    double uv = 0, uo = 0;
    for (int it = 0; it < 12; ++it) {
        const Pose3 at = rawPlant(pairInnervation(uh, uv, uo, T), kHealthy, p);
        const double re = pose.elevation - at.e, rx = pose.extorsion - at.x;
        if (std::abs(re) < 1e-5 && std::abs(rx) < 1e-5) break;
        constexpr double h = 1e-4;
        const Pose3 dv = rawPlant(pairInnervation(uh, uv + h, uo, T), kHealthy, p);
        const Pose3 dq = rawPlant(pairInnervation(uh, uv, uo + h, T), kHealthy, p);
        const double j00 = (dv.e - at.e) / h, j01 = (dq.e - at.e) / h;
        const double j10 = (dv.x - at.x) / h, j11 = (dq.x - at.x) / h;
        const double det = j00 * j11 - j01 * j10;
        if (std::abs(det) < 1e-9) break; // saturated: as far as the muscles go
        uv = clampd(uv + (j11 * re - j01 * rx) / det, -1, 1);
        uo = clampd(uo + (j00 * rx - j10 * re) / det, -1, 1);
    }
    return pairInnervation(uh, uv, uo, T);
}

// ---- Hering's law: one version command (yaw, up, roll of the eyes in head terms) innervates both ----
// eyes as it would innervate healthy eyes; the command is adjusted until the fixing eye, with its
// own strengths, lands on the target (damped least squares, for targets it cannot reach).

namespace {

struct Version {
    double yaw = 0, up = 0, roll = 0; // roll: top of both corneas towards the patient's right
};

EyePose eyePoseOf(const Version& v, bool rightEye) {
    EyePose p;
    p.abduction = float(rightEye ? v.yaw : -v.yaw);
    p.elevation = float(v.up);
    p.extorsion = float(rightEye ? v.roll : -v.roll);
    return p;
}

// Pose of the eye in version terms (the inverse of eyePoseOf).
Version versionOf(EyePose p, bool rightEye) {
    return {rightEye ? p.abduction : -p.abduction, p.elevation, rightEye ? p.extorsion : -p.extorsion};
}

constexpr double kYawLimit = 70, kUpLimit = 70, kRollLimit = 40; // the commands the brain can send

bool solve3(double a[3][3], double b[3], double out[3]) {
    const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                       a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                       a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    if (std::abs(det) < 1e-14) return false;
    for (int c = 0; c < 3; ++c) {
        double m[3][3];
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) m[r][k] = k == c ? b[r] : a[r][k];
        out[c] = (m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                  m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0])) /
                 det;
    }
    return true;
}

} // namespace

float counterRoll(float headRoll, const PlantParameters& p) {
    if (p.counterRollLimit <= 0) return 0;
    return float(-p.counterRollLimit * std::tanh(p.counterRollGain * headRoll / p.counterRollLimit));
}

EyePose targetPose(float gazeYaw, float gazeUp, float headRoll, bool rightEye, const PlantParameters& p) {
    Version v{gazeYaw, gazeUp, counterRoll(headRoll, p)};
    return eyePoseOf(v, rightEye);
}

BinocularResult solveBinocular(const BinocularInput& in, const PlantParameters& p) {
    BinocularResult r;
    r.fixing = in.fixing;
    const bool rightFixes = in.fixing == FixingEye::Right;
    const MuscleStrengths& fixS = rightFixes ? in.right : in.left;
    r.rightTarget = targetPose(in.gazeYaw, in.gazeUp, in.headRoll, true, p);
    r.leftTarget = targetPose(in.gazeYaw, in.gazeUp, in.headRoll, false, p);
    EyePose aim = rightFixes ? r.rightTarget : r.leftTarget;
    const EyePose& shift = rightFixes ? in.rightPrism : in.leftPrism;
    aim.abduction += shift.abduction;
    aim.elevation += shift.elevation;
    const Version goal = versionOf(aim, rightFixes);

    auto fixingPose = [&](const Version& v) {
        return versionOf(plantPose(healthyInnervation(eyePoseOf(v, rightFixes), p), fixS, p), rightFixes);
    };
    auto errorOf = [&](const Version& at, double e[3]) {
        e[0] = goal.yaw - at.yaw;
        e[1] = goal.up - at.up;
        e[2] = goal.roll - at.roll;
        return e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
    };
    auto limit = [](Version v) {
        v.yaw = clampd(v.yaw, -kYawLimit, kYawLimit);
        v.up = clampd(v.up, -kUpLimit, kUpLimit);
        v.roll = clampd(v.roll, -kRollLimit, kRollLimit);
        return v;
    };

    Version cmd = goal;
    double err[3];
    double cost = errorOf(fixingPose(cmd), err);
    constexpr double kDone = 1e-4; // squared degrees
    for (int it = 0; it < 40 && cost > kDone; ++it) {
        // Jacobian of the fixing eye's pose by the command, by differences.
        double j[3][3];
        const Version at = fixingPose(cmd);
        for (int c = 0; c < 3; ++c) {
            Version d = cmd;
            const double h = 0.05;
            (c == 0 ? d.yaw : c == 1 ? d.up : d.roll) += h;
            const Version moved = fixingPose(d);
            j[0][c] = (moved.yaw - at.yaw) / h;
            j[1][c] = (moved.up - at.up) / h;
            j[2][c] = (moved.roll - at.roll) / h;
        }
        // (J^T J + lambda I) step = J^T err: Gauss-Newton, damped where the muscles give no more.
        double a[3][3], b[3], step[3];
        for (int r0 = 0; r0 < 3; ++r0) {
            b[r0] = j[0][r0] * err[0] + j[1][r0] * err[1] + j[2][r0] * err[2];
            for (int c = 0; c < 3; ++c) a[r0][c] = j[0][r0] * j[0][c] + j[1][r0] * j[1][c] + j[2][r0] * j[2][c];
            a[r0][r0] += 1e-3;
        }
        if (!solve3(a, b, step)) break;
        double scale = 1;
        bool improved = false;
        for (int tries = 0; tries < 8; ++tries, scale *= 0.5) {
            Version next = limit({cmd.yaw + scale * step[0], cmd.up + scale * step[1], cmd.roll + scale * step[2]});
            double e2[3];
            const double c2 = errorOf(fixingPose(next), e2);
            if (c2 < cost) {
                cmd = next;
                cost = c2;
                std::copy(e2, e2 + 3, err);
                improved = true;
                break;
            }
        }
        if (!improved) break;
    }
    r.fixingOnTarget = cost <= 0.05 * 0.05;

    r.rightInnervation = healthyInnervation(eyePoseOf(cmd, true), p);
    r.leftInnervation = healthyInnervation(eyePoseOf(cmd, false), p);
    r.right = plantPose(r.rightInnervation, in.right, p);
    r.left = plantPose(r.leftInnervation, in.left, p);
    return r;
}

// ---- Deviations ---------------------------------------------------------------------------------

EyePose prismShift(float dioptres, PrismBase base) {
    const float angle = float(std::atan(double(dioptres) / 100.0) / kDeg);
    EyePose s;
    switch (base) {
    case PrismBase::In: // apex temporal
        s.abduction = angle;
        break;
    case PrismBase::Out: // apex nasal
        s.abduction = -angle;
        break;
    case PrismBase::Up: // apex down
        s.elevation = -angle;
        break;
    case PrismBase::Down:
        s.elevation = angle;
        break;
    }
    return s;
}

float prismDioptres(float degrees) {
    return float(100.0 * std::tan(degrees * kDeg));
}

Deviation deviationOf(EyePose pose, EyePose target) {
    Deviation d;
    d.horizontal = target.abduction - pose.abduction;
    d.vertical = pose.elevation - target.elevation;
    d.torsion = pose.extorsion - target.extorsion;
    d.horizontalPD = prismDioptres(d.horizontal);
    d.verticalPD = prismDioptres(d.vertical);
    return d;
}

} // namespace app
