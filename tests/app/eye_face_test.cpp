// The face as a clinician reads it: the lids riding with the eyes through the nine gaze positions
// a finger leads them to.
#include "built_scene.hpp"

#include "engine/render_data.hpp"
#include "scene/anatomy/eye.hpp"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <set>

using app::Eye;
using M = app::eyeMuscles;
using testing_support::BuiltScene;

namespace {

// The nine diagnostic positions, as horizontal and vertical angles of the target seen from
// between the eyes (degrees; positive towards +x and up).
struct Position {
    const char* name;
    float h, v;
};
constexpr Position kNine[] = {
    {"primary", 0, 0},       {"up", 0, 20},          {"down", 0, -20},
    {"+x", 25, 0},           {"-x", -25, 0},         {"up +x", 25, 20},
    {"up -x", -25, 20},      {"down +x", 25, -20},   {"down -x", -25, -20},
};

// Holds a finger where the target at (h, v) lies on the gaze plane and lets the eyes settle.
void lookAt(BuiltScene& s, const Position& p) {
    const float d = 3; // the gaze plane's distance from the eyes
    const float x = d * std::tan(p.h * lv::kDeg2Rad);
    const float y = std::hypot(d, x) * std::tan(p.v * lv::kDeg2Rad); // elevation v, whatever the side
    const lv::Vec2 at = s.screenPointOnPlane(x, y);
    s.pointer(lv::PointerEvent::Phase::Down, at);
    s.step(3);
    s.pointer(lv::PointerEvent::Phase::Up, at);
    s.step(1);
}

// The highest point of the limbus in front view (world).
lv::Vec3 upperLimbus(const Eye& e) {
    static const std::vector<lv::Vec3> limbus = [] {
        scene::anatomy::EyeballLayout layout;
        auto mesh = scene::anatomy::makeEyeballMesh(&layout);
        std::vector<lv::Vec3> out;
        for (uint32_t i : layout.limbus) out.push_back(mesh->positions[i]);
        return out;
    }();
    const lv::Mat4 m = e.gameObject().localToWorld();
    lv::Vec3 best{0, -1e9f, 0};
    for (lv::Vec3 p : limbus) {
        lv::Vec3 w = m.transformPoint(p);
        if (w.y > best.y) best = w;
    }
    return best;
}

// The height of the drawn lid's margin (its lowest skin in front of the eye) at world x.
float marginHeightAt(const lv::GameObject& lid, float x, float eyeZ) {
    const auto* r = lid.getComponent<lv::MeshRenderer>();
    const lv::Mat4 m = lid.localToWorld();
    std::set<uint32_t> skin(r->mesh->submeshes[0].indices.begin(), r->mesh->submeshes[0].indices.end());
    float lowest = std::numeric_limits<float>::max();
    for (uint32_t i : skin) {
        lv::Vec3 w = m.transformPoint(r->mesh->positions[i]);
        if (std::abs(w.x - x) < 0.012f && w.z > eyeZ + 0.05f) lowest = std::min(lowest, w.y);
    }
    return lowest;
}

// How far, in millimetres of front view, the upper lid's margin lies below the upper limbus
// (positive: the lid covers the top of the cornea by that much).
float marginToLimbusMm(const Eye& e) {
    const lv::Vec3 limbus = upperLimbus(e);
    return (limbus.y - marginHeightAt(*e.eyelid, limbus.x, e.gameObject().position().z)) * 100.f;
}

} // namespace

// The band a healthy lid keeps over the limbus from 25 degrees to either side and 20 up to 20
// down, alone and beside a drooping lid of the other eye; the drooping lid lies lower than the
// healthy one in every position.
TEST(EyeFace, UpperLidKeepsItsPlaceOverTheLimbusInTheNinePositions) {
    constexpr float kBandLow = 1.f, kBandHigh = 2.2f; // mm
    struct Case {
        const char* name;
        float leftLevator; // strength of the left eye's levator
    };
    for (Case c : {Case{"healthy", 1.f}, Case{"beside a ptosis", 0.5f}}) {
        SCOPED_TRACE(c.name);
        BuiltScene s;
        s.right->ShouldEyesBlink(false);
        s.left->SetMuscleStrength(M::Levator, c.leftLevator);
        for (const Position& p : kNine) {
            SCOPED_TRACE(p.name);
            lookAt(s, p);
            const float pitch = testing_support::pitchOf(BuiltScene::gaze(*s.right));
            EXPECT_NEAR(pitch, p.v, 5) << "the finger leads the eye there";
            const float right = marginToLimbusMm(*s.right), left = marginToLimbusMm(*s.left);
            std::printf("%-16s %-8s right eye %+5.1f/%+5.1f deg: %.2f mm; left eye %.2f mm\n", c.name, p.name,
                        testing_support::yawOf(BuiltScene::gaze(*s.right)), pitch, right, left);
            EXPECT_GE(right, kBandLow);
            EXPECT_LE(right, kBandHigh);
            if (c.leftLevator == 1.f) {
                EXPECT_GE(left, kBandLow);
                EXPECT_LE(left, kBandHigh);
            } else {
                EXPECT_GT(left, right + 1.f) << "the drooping lid covers more of the eye";
            }
        }
    }
}

// A blink closes the lid whatever the gaze, the lower lid rising to meet it; the lids still ride
// with the gaze when the eye opens again.
TEST(EyeFace, BlinkClosesInEveryGazeAndTheLowerLidRidesALittle) {
    BuiltScene s;
    s.right->ShouldEyesBlink(false);
    float lowerUp = 0, lowerDown = 0;
    for (const Position& p : {kNine[1], kNine[0], kNine[2]}) {
        SCOPED_TRACE(p.name);
        lookAt(s, p);
        const float lower = lv::signedAngle(s.right->lowerEyelid->eulerAngles().x);
        if (p.v > 0) lowerUp = lower;
        if (p.v < 0) lowerDown = lower;
        const float pitch = testing_support::pitchOf(BuiltScene::gaze(*s.right));
        const float lid = lv::signedAngle(s.right->eyelid->eulerAngles().x);
        if (pitch > 1) EXPECT_LT(lid, -0.5f * pitch) << "an open lid rises with the eye";
        if (pitch < -1) EXPECT_GT(lid, -0.5f * pitch) << "and comes down with it";
        s.right->SetMuscleContraction(M::Levator, 0); // the levator's part of a blink: fully down
        s.step();
        EXPECT_NEAR(lv::signedAngle(s.right->eyelid->eulerAngles().x), 30, 1e-3f);
        EXPECT_NEAR(lv::signedAngle(s.right->lowerEyelid->eulerAngles().x), -18, 1e-3f)
            << "the lower lid meets the upper one as in the straight gaze";
        s.right->SetMuscleContraction(M::Levator, -1);
        s.step();
    }
    EXPECT_LT(lowerUp, -4) << "the lower lid rises a little in up-gaze";
    EXPECT_GT(lowerDown, 4) << "and drops a little in down-gaze";
    EXPECT_LT(lowerDown, 8);
}
