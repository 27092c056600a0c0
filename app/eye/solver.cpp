// The rotation solver: elementary pair turns, the horizontal table, the inverse search from a gaze
// to three pair contractions, and the forward turn of the eyeball from the stored contractions.
//
// Elementary turns are angle-axis rotations about a reference object's world axis. They equal what
// turning dummyObj about that axis through the eye's position and reading its rotation gives;
// dummyObj is left at the identity rotation, and its position is carried along by the composed
// turns as such a turn would move it (a dummyObj at the eye's position never moves).
#include "app/eye.hpp"

#include "app/ocular_motility.hpp"

#include "engine/world.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace app {

// ---- Fast turns ---------------------------------------------------------------------------------

namespace {
using lv::Quat;
using lv::Vec3;

// Sine and cosine of a half turn angle in radians. The solver's half angles lie within
// [-pi/4, pi/4] with the default ranges; there two short polynomials (the single-precision
// minimax fits of the Cephes library) give float accuracy without a call, so that the search's
// loops vectorise. Larger angles take the library functions. Every turn of the solver goes
// through here, so its paths agree with each other bit for bit.
constexpr float kPolynomialLimit = 0.8f;
inline void polynomialSinCos(float x, float& s, float& c) {
    const float z = x * x;
    s = ((-1.9515295891e-4f * z + 8.3321608736e-3f) * z - 1.6666654611e-1f) * z * x + x;
    c = ((2.443315711809948e-5f * z - 1.388731625493765e-3f) * z + 4.166664568298827e-2f) * z * z - 0.5f * z +
        1.f;
}
inline void halfSinCos(float x, float& s, float& c) {
    if (std::abs(x) <= kPolynomialLimit) {
        polynomialSinCos(x, s, c);
    } else {
        s = std::sin(x);
        c = std::cos(x);
    }
}

// The angle-axis turn for an axis that is already unit length.
inline Quat unitAngleAxis(float degrees, Vec3 u) {
    float s, c;
    halfSinCos(degrees * lv::kDeg2Rad * 0.5f, s, c);
    return {u.x * s, u.y * s, u.z * s, c};
}

// lv::rotate, inlined for the search loops (same operations, same results).
inline Vec3 turn(Quat q, Vec3 v) {
    Vec3 u{q.x, q.y, q.z};
    Vec3 t = lv::cross(u, v) * 2.f;
    return v + t * q.w + lv::cross(u, t);
}
inline float turnY(Quat q, Vec3 v) {
    float tx = (q.y * v.z - q.z * v.y) * 2.f;
    float ty = (q.z * v.x - q.x * v.z) * 2.f;
    float tz = (q.x * v.y - q.y * v.x) * 2.f;
    return v.y + ty * q.w + (q.z * tx - q.x * tz);
}
} // namespace

// ---- Reference axes and elementary turns --------------------------------------------------------

float Eye::PointDist(Vec3 v1, Vec3 v2) {
    Vec3 d = v1 - v2;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

bool Eye::readAxes(Axes& out) {
    using M = eyeMuscles;
    auto obj = [&](M m) -> lv::GameObject* {
        lv::GameObject* const* o = musclesObjs.find(m);
        return o ? *o : nullptr;
    };
    lv::GameObject *mr = obj(M::MedialRectus), *lr = obj(M::LateralRectus), *sr = obj(M::SuperiorRectus),
                   *ir = obj(M::InferiorRectus), *so = obj(M::SuperiorOblique), *io = obj(M::InferiorOblique);
    if (!mr || !lr || !sr || !ir || !so || !io) {
        world().log.fault("Eye on " + gameObject().path(),
                          "a muscle reference object is missing; the solver does nothing");
        return false;
    }
    out.medialUp = mr->up().normalized();
    out.lateralUp = lr->up().normalized();
    out.superiorRectusRight = sr->right().normalized();
    out.inferiorRectusRight = ir->right().normalized();
    out.superiorObliqueRight = so->right().normalized();
    out.inferiorObliqueRight = io->right().normalized();
    return true;
}

Eye::DummyTurns Eye::beginTurns() const {
    DummyTurns t;
    // A turn about a line through dummyObj's own position leaves that position where it is.
    t.tracking = dummyObj && (dummyObj->position() - gameObject().position()).sqrLength() > 0.f;
    return t;
}

Quat Eye::elementaryTurn(float degrees, Vec3 axis, DummyTurns& turns) const {
    Quat q = unitAngleAxis(degrees, axis);
    if (turns.tracking) turns.turned = q * turns.turned;
    return q;
}

void Eye::endTurns(const DummyTurns& turns) {
    if (!dummyObj) return;
    if (turns.tracking) {
        Vec3 centre = gameObject().position();
        dummyObj->setPosition(centre + turn(turns.turned.normalized(), dummyObj->position() - centre));
    }
    dummyObj->setRotation(Quat::identity());
}

// ---- Pair turns and the horizontal table --------------------------------------------------------

// pairNumber is 0, 1 or 2 (RotatePartially checks it).
Quat Eye::pairTurn(int pairNumber, float cs, const Axes& axes, DummyTurns& turns) const {
    if (cs == 0) return Quat::identity();
    switch (pairNumber) {
    case 0: {
        Vec3 axis = cs > 0 ? axes.lateralUp : axes.medialUp;
        float alpha = isRightEye ? horizontalRectiRange * cs * 0.5f : horizontalRectiRange * -cs * 0.5f;
        return elementaryTurn(alpha, axis, turns);
    }
    case 1: {
        Vec3 axis = cs > 0 ? axes.inferiorRectusRight : axes.superiorRectusRight;
        return elementaryTurn(verticalRectiRange * cs * 0.5f, axis, turns);
    }
    default: {
        Vec3 axis = cs > 0 ? axes.inferiorObliqueRight : axes.superiorObliqueRight;
        return elementaryTurn(obliqueRange * cs * 0.5f, axis, turns);
    }
    }
}

Quat Eye::RotatePartially(int pairNumber, float cs) {
    if (pairNumber < 0 || pairNumber > 2)
        throw std::logic_error("RotatePartially received wrong pairNumber " + std::to_string(pairNumber));
    if (cs == 0) return Quat::identity();
    Axes axes;
    if (!readAxes(axes)) return Quat::identity();
    DummyTurns turns = beginTurns();
    Quat q = pairTurn(pairNumber, cs, axes, turns);
    endTurns(turns);
    return q;
}

void Eye::PreCalculateRotation() {
    Axes axes;
    if (!readAxes(axes)) return;
    DummyTurns turns = beginTurns();
    for (int i = 0; i <= CUT_NUMBER; ++i) {
        float cs = float(2 * i) / float(CUT_NUMBER) - 1.f;
        precalcedRotations[0][i] = pairTurn(0, cs, axes, turns);
    }
    endTurns(turns);
    refreshSightLines();
}

void Eye::refreshSightLines() {
    for (int i = 0; i <= CUT_NUMBER; ++i) {
        const Vec3 v = turn(precalcedRotations[0][i], eyeVector);
        sightX_[i] = v.x;
        sightY_[i] = v.y;
        sightZ_[i] = v.z;
    }
    sightLinesEyeVector_ = eyeVector;
}

// ---- The inverse search: contractions for a gaze ------------------------------------------------

void Eye::calculateVerticalMuscleUsageRatio(Vec3 p, float& k1, float& k2) {
    Vec3 f{0, 0, eyeVector.z};
    Vec3 h{p.x, 0, p.z};
    float d = std::sqrt(h.sqrLength() * f.sqrLength());
    float angle = 0;
    if (d >= 1e-15f) {
        double cosine = std::clamp(double(lv::dot(h, f) / d), -1.0, 1.0);
        angle = float(std::acos(cosine)) * lv::kRad2Deg;
    }
    if (p.x * eyeVector.z < 0) angle = -angle;
    calculateUsageCoefficientsByAngle(angle, k1, k2);
}

void Eye::calculateUsageCoefficientsByAngle(float angle, float& k1, float& k2) {
    lv::GameObject* const* ref = musclesObjs.find(eyeMuscles::SuperiorRectus);
    float a = (ref && *ref) ? lv::signedAngle((*ref)->eulerAngles().y) : 0.f;
    float lo = a - 90.f, hi = a + 90.f;
    if (debug && isRightEye)
        world().log.info(lv::formatFloat(hi) + "/" + lv::formatFloat(a) + "/" + lv::formatFloat(lo));
    if (angle < lo + 0.1f || angle > hi - 0.1f) {
        k1 = 0;
        k2 = 1;
    } else if (std::abs(angle - a) < 0.1f) {
        k1 = 1;
        k2 = 0;
    } else {
        float g = std::abs(angle - a);
        float c = angle > a ? hi - angle : angle - lo;
        float cg = c / g, gc = g / c;
        k1 = cg / (cg + gc);
        k2 = gc / (cg + gc);
    }
}

void Eye::CalculateContractness(const std::array<float, 3>& desiredAngles, std::array<float, 3>& foundCS) {
    Axes axes;
    if (!readAxes(axes)) return;
    if (sightLinesEyeVector_ != eyeVector) refreshSightLines();
    const Vec3 target = lv::fromEuler({desiredAngles[0], desiredAngles[1], desiredAngles[2]}) * eyeVector;

    float k1, k2;
    calculateVerticalMuscleUsageRatio(target, k1, k2);
    const float lo = std::max(-1.f / k1, -1.f / k2);
    const float hi = std::min(1.f / k1, 1.f / k2);

    // Vertical split: only the height of the line of sight is matched. Smallest t wins ties.
    // The pair turns are computed as pairTurn computes them, in passes that keep the arithmetic
    // free of calls and branches: samples, half angles, sines, turns, heights, then the best one.
    // t stays within [-2, 2] with a step of at least 0.004, so there are 501 or 502 samples.
    SearchScratch& w = scratch_;
    const float step = (hi - lo) / 500.f;
    int n = 0;
    for (float t = lo; t < hi + 1e-4f && n < SearchScratch::kMaxSamples; t += step) w.samples[n++] = t;
    float largest = 0;
    for (int i = 0; i < n; ++i) {
        w.rectiHalf[i] = verticalRectiRange * (k1 * w.samples[i]) * 0.5f * lv::kDeg2Rad * 0.5f;
        w.obliqueHalf[i] = obliqueRange * (-k2 * w.samples[i]) * 0.5f * lv::kDeg2Rad * 0.5f;
        largest = std::max(largest, std::max(std::abs(w.rectiHalf[i]), std::abs(w.obliqueHalf[i])));
    }
    if (largest <= kPolynomialLimit) {
        for (int i = 0; i < n; ++i) {
            polynomialSinCos(w.rectiHalf[i], w.rectiSin[i], w.rectiCos[i]);
            polynomialSinCos(w.obliqueHalf[i], w.obliqueSin[i], w.obliqueCos[i]);
        }
    } else {
        for (int i = 0; i < n; ++i) {
            halfSinCos(w.rectiHalf[i], w.rectiSin[i], w.rectiCos[i]);
            halfSinCos(w.obliqueHalf[i], w.obliqueSin[i], w.obliqueCos[i]);
        }
    }
    const Vec3 irA = axes.inferiorRectusRight, srA = axes.superiorRectusRight;
    const Vec3 ioA = axes.inferiorObliqueRight, soA = axes.superiorObliqueRight;
    for (int i = 0; i < n; ++i) {
        // A contraction of 0 is the identity.
        const float rectiCs = k1 * w.samples[i], obliqueCs = -k2 * w.samples[i];
        const Vec3 ru = rectiCs > 0 ? irA : srA, ou = obliqueCs > 0 ? ioA : soA;
        const bool rectiTurns = rectiCs != 0, obliqueTurns = obliqueCs != 0;
        w.rectiX[i] = rectiTurns ? ru.x * w.rectiSin[i] : 0.f;
        w.rectiY[i] = rectiTurns ? ru.y * w.rectiSin[i] : 0.f;
        w.rectiZ[i] = rectiTurns ? ru.z * w.rectiSin[i] : 0.f;
        w.rectiW[i] = rectiTurns ? w.rectiCos[i] : 1.f;
        w.obliqueX[i] = obliqueTurns ? ou.x * w.obliqueSin[i] : 0.f;
        w.obliqueY[i] = obliqueTurns ? ou.y * w.obliqueSin[i] : 0.f;
        w.obliqueZ[i] = obliqueTurns ? ou.z * w.obliqueSin[i] : 0.f;
        w.obliqueW[i] = obliqueTurns ? w.obliqueCos[i] : 1.f;
    }
    const Vec3 e = eyeVector;
    for (int i = 0; i < n; ++i) w.heightError[i] = std::abs(turnY(w.recti(i) * w.oblique(i), e) - target.y);
    float bestDistance = 1e15f, bestT = -2.f;
    int bestSample = -1;
    for (int i = 0; i < n; ++i) {
        if (w.heightError[i] < bestDistance) {
            bestDistance = w.heightError[i];
            bestSample = i;
        }
    }
    Quat qv{0, 0, 0, 0};
    if (bestSample >= 0) {
        bestT = w.samples[bestSample];
        qv = w.recti(bestSample) * w.oblique(bestSample);
    }
    DummyTurns turns = beginTurns();
    if (turns.tracking) {
        for (int i = 0; i < n; ++i) {
            if (k1 * w.samples[i] != 0) turns.turned = w.recti(i) * turns.turned;
            if (-k2 * w.samples[i] != 0) turns.turned = w.oblique(i) * turns.turned;
        }
    }
    endTurns(turns);

    // Horizontal column: |(qv * P_i) e - T|^2 = |P_i e - qv^-1 T|^2, so the target is turned back
    // once and compared with the table's sight lines. Smallest column wins ties.
    const Vec3 local = turn(qv.conjugate(), target);
    for (int i = 0; i <= CUT_NUMBER; ++i) {
        const float dx = sightX_[i] - local.x, dy = sightY_[i] - local.y, dz = sightZ_[i] - local.z;
        w.columnError[i] = dx * dx + dy * dy + dz * dz; // PointDist
    }
    float best = 1e15f;
    int column = -1;
    for (int i = 0; i <= CUT_NUMBER; ++i) {
        if (w.columnError[i] < best) {
            best = w.columnError[i];
            column = i;
        }
    }
    foundCS[0] = column >= 0 ? float(2 * column) / float(CUT_NUMBER) - 1.f : 1.f;
    foundCS[1] = k1 * bestT;
    foundCS[2] = -k2 * bestT;
}

// ---- The forward turn: the eyeball from the contractions ----------------------------------------

void Eye::RotateEye(std::optional<std::array<float, 3>> cs) {
    using M = eyeMuscles;
    Axes axes;
    if (!readAxes(axes)) return;
    float c[6];
    if (cs) {
        c[0] = (*cs)[0], c[1] = -(*cs)[0], c[2] = (*cs)[1], c[3] = -(*cs)[1], c[4] = (*cs)[2], c[5] = -(*cs)[2];
    } else {
        for (M m : {M::MedialRectus, M::LateralRectus, M::SuperiorRectus, M::InferiorRectus, M::SuperiorOblique,
                    M::InferiorOblique})
            c[int(m)] = GetMuscleContraction(m);
    }
    DummyTurns turns = beginTurns();
    const Quat q = composeSeedRotation(c, axes, turns);
    endTurns(turns);
    if (debug) world().log.info("Final: " + lv::formatVec3(lv::toEuler(q)));
    gameObject().setRotation(q);
}

// c: MedialRectus, LateralRectus, SuperiorRectus, InferiorRectus, SuperiorOblique, InferiorOblique.
Quat Eye::composeSeedRotation(const float (&c)[6], const Axes& axes, DummyTurns& turns) {
    const float mr = c[0], lr = c[1], sr = c[2], ir = c[3], so = c[4], io = c[5];
    auto clamp1 = [](float x) { return std::min(std::max(x, -1.f), 1.f); };
    const float hO = horizontalOverreaction, vO = verticalOverreaction, oO = obliqueOverreaction;
    const float side = isRightEye ? 1.f : -1.f;

    Quat q = Quat::identity();
    auto apply = [&](const char* label, float degrees, Vec3 axis) {
        q = q * elementaryTurn(degrees, axis, turns);
        if (debug) world().log.info(label + lv::formatVec3(lv::toEuler(q)));
    };
    if (lr < 0) apply("LR: ", clamp1(lr - hO) * (-horizontalRectiRange * side) * 0.5f, axes.lateralUp);
    if (mr <= 0) apply("MR: ", clamp1(mr + hO) * (horizontalRectiRange * side) * 0.5f, axes.medialUp);
    if (sr <= 0) apply("SR: ", clamp1(sr - vO) * verticalRectiRange * 0.5f, axes.superiorRectusRight);
    if (ir < 0) apply("IR: ", clamp1(ir + vO) * verticalRectiRange * -0.5f, axes.inferiorRectusRight);
    if (so <= 0) apply("SO: ", clamp1(so - oO) * obliqueRange * 0.5f, axes.superiorObliqueRight);
    if (io < 0) apply("IO: ", clamp1(io + oO) * obliqueRange * -0.5f, axes.inferiorObliqueRight);
    // The offsets of weakened pairs come on top of the contractions; the orbit stops the eye.
    return clampRotationToMechanicalRange(q, isRightEye);
}

Quat Eye::SeedRotationFor(Vec3 gazeEuler) {
    using M = eyeMuscles;
    Axes axes;
    if (!readAxes(axes)) return gameObject().rotation();
    const bool wasDebug = debug; // a question, not a frame: no diagnostic lines
    debug = false;
    std::array<float, 3> found{0, 0, 0};
    CalculateContractness({gazeEuler.x, gazeEuler.y, gazeEuler.z}, found);
    // The contraction sliders settle a pair within both strengths: the first muscle pulls no
    // harder than its own strength, the second no harder than its own.
    auto strength = [&](M m) {
        const float* s = muscleStrengths.find(m);
        return s ? *s : 1.f;
    };
    auto settle = [&](float v, M first, M second) { return lv::clamp(v, -strength(first), strength(second)); };
    const float h = settle(found[0], M::MedialRectus, M::LateralRectus);
    const float v = settle(found[1], M::SuperiorRectus, M::InferiorRectus);
    const float o = settle(found[2], M::SuperiorOblique, M::InferiorOblique);
    const float c[6] = {h, -h, v, -v, o, -o};
    DummyTurns turns = beginTurns();
    const Quat q = composeSeedRotation(c, axes, turns);
    endTurns(turns);
    debug = wasDebug;
    return q;
}

} // namespace app
