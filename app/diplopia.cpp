#include "app/diplopia.hpp"

#include <cmath>

namespace app {

namespace {

float degreesOf(float pd) {
    return std::atan(pd / 100.f) * lv::kRad2Deg;
}

// Where the prism moves its own eye's image, prism dioptres in field coordinates.
lv::Vec2 prismShift(const PrismBefore& p) {
    // The base-out direction of this eye in field coordinates: temporal.
    const float out = p.rightEye ? 1.f : -1.f;
    switch (p.base) {
    case PrismBefore::Base::Out:
        return {-out * p.pd, 0};
    case PrismBefore::Base::In:
        return {out * p.pd, 0};
    case PrismBefore::Base::Up:
        return {0, -p.pd};
    case PrismBefore::Base::Down:
        return {0, p.pd};
    }
    return {0, 0};
}

// Where an eye's deviation puts its image relative to where it would be, prism dioptres: opposite
// to the turn of its line of sight. An esodeviation turns the right eye towards the patient's left.
lv::Vec2 projectionOf(const Deviation& d, bool rightEye) {
    const float nasalTurn = d.horizontalPD; // eso: nasal
    const float turnX = rightEye ? -nasalTurn : nasalTurn;
    return {-turnX, -d.verticalPD};
}

// An excyclotorted right eye turns clockwise as the patient sees it, a left eye counter-clockwise;
// the image tilts the other way.
float tiltOf(const Deviation& d, bool rightEye) {
    return rightEye ? d.torsion : -d.torsion;
}

} // namespace

Diplopia diplopiaOf(const Deviation& right, const Deviation& left, FixingEye fixing, float targetYaw,
                    float targetUp, const std::optional<PrismBefore>& prism) {
    const bool rightFixes = fixing == FixingEye::Right;
    const Deviation& fix = rightFixes ? right : left;
    const Deviation& other = rightFixes ? left : right;
    lv::Vec2 offset = projectionOf(other, !rightFixes) - projectionOf(fix, rightFixes);
    if (prism && prism->pd > 0) {
        const lv::Vec2 s = prismShift(*prism);
        offset = prism->rightEye == !rightFixes ? offset + s : offset - s;
    }

    Diplopia d;
    d.fixing = fixing;
    const DiplopiaImage trueImage{targetYaw, targetUp, 0};
    DiplopiaImage falseImage{targetYaw + degreesOf(offset.x), targetUp + degreesOf(offset.y),
                             tiltOf(other, !rightFixes) - tiltOf(fix, rightFixes)};
    d.horizontalPD = offset.x;
    d.verticalPD = offset.y;
    d.tiltDifference = falseImage.tilt - trueImage.tilt;
    d.single = std::abs(offset.x) < kFusionPD && std::abs(offset.y) < kFusionPD &&
               std::abs(d.tiltDifference) < kFusionTilt;
    if (d.single) falseImage = trueImage;
    d.right = rightFixes ? trueImage : falseImage;
    d.left = rightFixes ? falseImage : trueImage;
    // The right eye's image to the right of the left eye's: uncrossed.
    const float rightOfLeft = rightFixes ? -offset.x : offset.x;
    if (!d.single && std::abs(offset.x) >= kFusionPD)
        d.horizontal = rightOfLeft > 0 ? Diplopia::Horizontal::Uncrossed : Diplopia::Horizontal::Crossed;
    return d;
}

} // namespace app
