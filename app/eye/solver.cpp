// The rotation solver: elementary pair turns, the horizontal table, the inverse search from a gaze
// to three pair contractions, and the forward turn of the eyeball from the stored contractions.
//
// Elementary turns are angle-axis rotations about a reference object's world axis. They equal what
// turning dummyObj about that axis through the eye's position and reading its rotation gives;
// dummyObj is left at the identity rotation, and its position is carried along by the composed
// turns as such a turn would move it (a dummyObj at the eye's position never moves).
#include "app/eye.hpp"

#include "engine/world.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace app {

namespace {
using lv::Quat;
using lv::Vec3;

// lv::angleAxis for an axis that is already unit length.
inline Quat unitAngleAxis(float degrees, Vec3 u) {
    float half = degrees * lv::kDeg2Rad * 0.5f;
    float s = std::sin(half);
    return {u.x * s, u.y * s, u.z * s, std::cos(half)};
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
        if (!missingAxesLogged_) {
            missingAxesLogged_ = true;
            world().log.error("Eye on " + gameObject().path() +
                              ": a muscle reference object is missing; the solver does nothing");
        }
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

Quat Eye::pairTurn(int pairNumber, float cs, const Axes& axes, DummyTurns& turns) const {
    if (pairNumber < 0 || pairNumber > 2)
        throw std::logic_error("RotatePartially received wrong pairNumber " + std::to_string(pairNumber));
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
    for (int i = 0; i <= CUT_NUMBER; ++i) precalcedSightLines_[i] = turn(precalcedRotations[0][i], eyeVector);
    sightLinesEyeVector_ = eyeVector;
}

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
    DummyTurns turns = beginTurns();
    const float step = (hi - lo) / 500.f;
    float bestDistance = 1e15f, bestT = -2.f;
    Quat qv{0, 0, 0, 0};
    for (float t = lo; t < hi + 1e-4f; t += step) {
        Quat q = pairTurn(1, k1 * t, axes, turns) * pairTurn(2, -k2 * t, axes, turns);
        float e = std::abs(turnY(q, eyeVector) - target.y);
        if (e < bestDistance) {
            bestDistance = e;
            bestT = t;
            qv = q;
        }
    }
    endTurns(turns);

    // Horizontal column: |(qv * P_i) e - T|^2 = |P_i e - qv^-1 T|^2, so the target is turned back
    // once and compared with the table's sight lines. Smallest column wins ties.
    const Vec3 local = turn(qv.conjugate(), target);
    float best = 1e15f;
    int column = CUT_NUMBER;
    bool found = false;
    for (int i = 0; i <= CUT_NUMBER; ++i) {
        float e = PointDist(precalcedSightLines_[i], local);
        if (e < best) {
            best = e;
            column = i;
            found = true;
        }
    }
    foundCS[0] = found ? float(2 * column) / float(CUT_NUMBER) - 1.f : 1.f;
    foundCS[1] = k1 * bestT;
    foundCS[2] = -k2 * bestT;
}

void Eye::RotateEye(std::optional<std::array<float, 3>> cs) {
    using M = eyeMuscles;
    Axes axes;
    if (!readAxes(axes)) return;
    float lr, mr, sr, ir, so, io;
    if (cs) {
        mr = (*cs)[0], lr = -(*cs)[0], sr = (*cs)[1], ir = -(*cs)[1], so = (*cs)[2], io = -(*cs)[2];
    } else {
        mr = GetMuscleContraction(M::MedialRectus), lr = GetMuscleContraction(M::LateralRectus);
        sr = GetMuscleContraction(M::SuperiorRectus), ir = GetMuscleContraction(M::InferiorRectus);
        so = GetMuscleContraction(M::SuperiorOblique), io = GetMuscleContraction(M::InferiorOblique);
    }
    auto clamp1 = [](float x) { return std::min(std::max(x, -1.f), 1.f); };
    const float hO = horizontalOverreaction, vO = verticalOverreaction, oO = obliqueOverreaction;
    const float side = isRightEye ? 1.f : -1.f;

    DummyTurns turns = beginTurns();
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
    endTurns(turns);
    if (debug) world().log.info("Final: " + lv::formatVec3(lv::toEuler(q)));
    gameObject().setRotation(q);
}

} // namespace app
