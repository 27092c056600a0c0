#include "app/gaze_charts.hpp"

#include "app/eye.hpp"
#include "app/motility_model.hpp"

#include <cmath>

namespace app {

std::optional<EyePair> posesFor(MotilityModel& m, float yaw, float up, FixingEye fixing) {
    if (!m.rightEye || !m.leftEye) return std::nullopt;
    if (m.model() == MotilityModel::models::Clinical) {
        BinocularInput in = m.inputFor(yaw, up);
        in.fixing = fixing;
        const BinocularResult r = solveBinocular(in, m.parameters);
        return EyePair{r.right, r.left};
    }
    // The tracker's Euler angles for this line of sight: a pitch (positive down), then a yaw.
    const lv::Vec3 gaze{-up, yaw, 0};
    return EyePair{poseOf(m.rightEye->SeedRotationFor(gaze), true), poseOf(m.leftEye->SeedRotationFor(gaze), false)};
}

std::optional<NineGaze> measureNineGaze(MotilityModel& m) {
    if (!m.rightEye || !m.leftEye) return std::nullopt;
    NineGaze g;
    g.fixing = m.fixingEye();
    const bool otherIsRight = g.fixing == FixingEye::Left;
    for (size_t i = 0; i < kNinePositions.size(); ++i) {
        const GazeTarget& p = kNinePositions[i];
        const EyePose target = targetPose(p.yaw, p.up, m.headRoll(), otherIsRight, m.parameters);
        const std::optional<EyePair> poses = posesFor(m, p.yaw, p.up, g.fixing);
        g.deviations[i] = deviationOf(otherIsRight ? poses->right : poses->left, target);
    }
    return g;
}

std::array<lv::Vec2, 8> hessTargets(float r) {
    return {{{0, r}, {r, r}, {r, 0}, {r, -r}, {0, -r}, {-r, -r}, {-r, 0}, {-r, r}}};
}

lv::Vec2 sightAngles(EyePose pose, bool rightEye) {
    const lv::Vec3 d = poseRotation(pose, rightEye) * lv::Vec3{0, 0, 1};
    return {std::atan2(d.x, d.z) * lv::kRad2Deg, std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * lv::kRad2Deg};
}

namespace {

float polygonArea(const std::array<lv::Vec2, 8>& p) {
    float twice = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const lv::Vec2 a = p[i], b = p[(i + 1) % p.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::abs(twice) * 0.5f;
}

HessField field(MotilityModel& m, FixingEye fixing) {
    HessField f;
    f.fixing = fixing;
    const bool plottedRight = fixing == FixingEye::Left;
    auto point = [&](lv::Vec2 t) {
        const EyePair poses = *posesFor(m, t.x, t.y, fixing);
        return sightAngles(plottedRight ? poses.right : poses.left, plottedRight);
    };
    f.centre = point({0, 0});
    const auto inner = hessTargets(kHessInner), outer = hessTargets(kHessOuter);
    for (size_t i = 0; i < 8; ++i) {
        f.inner[i] = point(inner[i]);
        f.outer[i] = point(outer[i]);
    }
    f.outerArea = polygonArea(f.outer);
    return f;
}

} // namespace

std::optional<HessChart> measureHess(MotilityModel& m) {
    if (!m.rightEye || !m.leftEye) return std::nullopt;
    HessChart c{field(m, FixingEye::Right), field(m, FixingEye::Left)};
    const float a = c.rightFixing.outerArea, b = c.leftFixing.outerArea;
    if (a < b * (1 - kHessSmallerShare)) c.rightFixing.smaller = true;
    if (b < a * (1 - kHessSmallerShare)) c.leftFixing.smaller = true;
    return c;
}

} // namespace app
