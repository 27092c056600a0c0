// The rotation solver on the built scene's eyes: elementary turns, the table, the usage split,
// the inverse search and the forward turn.
#include "built_scene.hpp"

#include <stdexcept>

using app::Eye;
using M = app::eyeMuscles;
using testing_support::angleBetweenDirections;
using testing_support::BuiltScene;

namespace {
lv::Vec3 upOf(Eye& e, M m) {
    return e.musclesObjs.at(m)->up();
}
lv::Vec3 rightOf(Eye& e, M m) {
    return e.musclesObjs.at(m)->right();
}

void expectSameRotation(lv::Quat a, lv::Quat b, float degrees = 1e-3f) {
    EXPECT_LT(lv::angleBetween(a, b), degrees)
        << "(" << a.x << "," << a.y << "," << a.z << "," << a.w << ") vs (" << b.x << "," << b.y << "," << b.z
        << "," << b.w << ")";
}
} // namespace

TEST(EyeSolver, ElementaryTurns) {
    BuiltScene s;
    for (bool right : {true, false}) {
        Eye& e = s.eye(right);
        for (int p = 0; p < 3; ++p) EXPECT_EQ(e.RotatePartially(p, 0), lv::Quat::identity());
        const float side = right ? 1.f : -1.f;
        expectSameRotation(e.RotatePartially(0, 1), lv::angleAxis(side * 90, upOf(e, M::LateralRectus)));
        expectSameRotation(e.RotatePartially(0, -0.5f), lv::angleAxis(side * -45, upOf(e, M::MedialRectus)));
        expectSameRotation(e.RotatePartially(1, 0.5f), lv::angleAxis(45, rightOf(e, M::InferiorRectus)));
        expectSameRotation(e.RotatePartially(1, -0.2f), lv::angleAxis(-18, rightOf(e, M::SuperiorRectus)));
        expectSameRotation(e.RotatePartially(2, 0.3f), lv::angleAxis(27, rightOf(e, M::InferiorOblique)));
        expectSameRotation(e.RotatePartially(2, -1), lv::angleAxis(-90, rightOf(e, M::SuperiorOblique)));
        EXPECT_EQ(e.dummyObj->rotation(), lv::Quat::identity());
    }
}

TEST(EyeSolver, BadPairNumberIsAProgrammingFault) {
    BuiltScene s;
    for (auto [pair, message] : {std::pair{3, "RotatePartially received wrong pairNumber 3"},
                                 std::pair{-1, "RotatePartially received wrong pairNumber -1"}}) {
        try {
            s.right->RotatePartially(pair, 0.5f);
            ADD_FAILURE() << "no error for pair " << pair;
        } catch (const std::logic_error& err) {
            EXPECT_STREQ(err.what(), message);
        }
    }
}

TEST(EyeSolver, HorizontalTable) {
    BuiltScene s;
    for (bool right : {true, false}) {
        Eye& e = s.eye(right);
        const float side = right ? 1.f : -1.f;
        EXPECT_EQ(e.precalcedRotations[0][500], lv::Quat::identity());
        expectSameRotation(e.precalcedRotations[0][0], lv::angleAxis(side * -90, upOf(e, M::MedialRectus)));
        expectSameRotation(e.precalcedRotations[0][1000],
                           lv::angleAxis(side * 90, upOf(e, M::LateralRectus)));
        expectSameRotation(e.precalcedRotations[0][750], e.RotatePartially(0, 0.5f));
        EXPECT_EQ(e.precalcedRotations[1][500], (lv::Quat{0, 0, 0, 0}));
    }
}

TEST(EyeSolver, UsageSplitByHorizontalAngle) {
    BuiltScene s;
    // The right eye's superior rectus reference looks 23 degrees outwards: a = 23, range [-67, 113].
    struct Case {
        float angle, k1, k2;
    };
    const Case cases[] = {
        {23, 1, 0},
        {23.05f, 1, 0},
        {22.95f, 1, 0}, // along the superior rectus
        {68, 0.5f, 0.5f},
        {-22, 0.5f, 0.5f}, // halfway to either edge
        {113, 0, 1},
        {112.95f, 0, 1},
        {-67, 0, 1},
        {-66.95f, 0, 1},
        {-150, 0, 1},
        {170, 0, 1},
        {0, 67.f * 67 / (67 * 67 + 23 * 23), 23.f * 23 / (67 * 67 + 23 * 23)},
    };
    for (const Case& c : cases) {
        float k1 = -1, k2 = -1;
        s.right->calculateUsageCoefficientsByAngle(c.angle, k1, k2);
        EXPECT_NEAR(k1, c.k1, 1e-5f) << c.angle;
        EXPECT_NEAR(k2, c.k2, 1e-5f) << c.angle;
    }
    // The left eye's reference looks 23 degrees the other way.
    float k1, k2;
    s.left->calculateUsageCoefficientsByAngle(-23, k1, k2);
    EXPECT_EQ(k1, 1.f);
    s.left->calculateUsageCoefficientsByAngle(67, k1, k2);
    EXPECT_EQ(k2, 1.f);

    // From a gaze direction: the horizontal angle, positive towards +x.
    s.right->calculateVerticalMuscleUsageRatio(lv::fromEuler({-10, 23, 0}) * lv::Vec3::forward(), k1, k2);
    EXPECT_NEAR(k1, 1, 1e-6f);
    s.right->calculateVerticalMuscleUsageRatio(lv::fromEuler({0, -22, 0}) * lv::Vec3::forward(), k1, k2);
    EXPECT_NEAR(k1, 0.5f, 1e-4f);
    s.right->calculateVerticalMuscleUsageRatio({0, 1, 0}, k1, k2); // straight up: angle 0
    EXPECT_NEAR(k1, 67.f * 67 / (67 * 67 + 23 * 23), 1e-5f);
}

TEST(EyeSolver, StraightAheadNeedsNoContraction) {
    BuiltScene s;
    for (bool right : {true, false}) {
        std::array<float, 3> cs{9, 9, 9};
        s.eye(right).CalculateContractness({0, 0, 0}, cs);
        EXPECT_EQ(cs[0], 0.f);
        EXPECT_NEAR(cs[1], 0, 0.005f);
        EXPECT_NEAR(cs[2], 0, 0.005f);
    }
}

namespace {
// The inverse search exactly as the algorithm states it: every sample composes the table's
// rotation with the vertical split and turns the line of sight.
std::array<float, 3> referenceSearch(Eye& e, lv::Vec3 desired) {
    lv::Vec3 target = lv::fromEuler(desired) * e.eyeVector;
    float k1, k2;
    e.calculateVerticalMuscleUsageRatio(target, k1, k2);
    float lo = std::max(-1.f / k1, -1.f / k2), hi = std::min(1.f / k1, 1.f / k2);
    float step = (hi - lo) / 500, best = 1e15f, bestT = -2;
    lv::Quat qv{0, 0, 0, 0};
    for (float t = lo; t < hi + 1e-4f; t += step) {
        lv::Quat q = e.RotatePartially(1, k1 * t) * e.RotatePartially(2, -k2 * t);
        float d = std::abs((q * e.eyeVector).y - target.y);
        if (d < best) best = d, bestT = t, qv = q;
    }
    best = 1e15f;
    float h = 1;
    for (int i = 0; i <= Eye::CUT_NUMBER; ++i) {
        float d = Eye::PointDist((qv * e.precalcedRotations[0][i]) * e.eyeVector, target);
        if (d < best) best = d, h = float(2 * i) / 1000 - 1;
    }
    return {h, k1 * bestT, -k2 * bestT};
}
} // namespace

TEST(EyeSolver, SearchMatchesTheStatedAlgorithm) {
    BuiltScene s;
    for (bool right : {true, false}) {
        Eye& e = s.eye(right);
        for (float pitch : {-20.f, -8.f, 0.f, 12.f, 25.f}) {
            for (float yaw : {-35.f, -15.f, 0.f, 7.5f, 20.f, 35.f}) {
                SCOPED_TRACE(std::string(right ? "right" : "left") + " pitch " + std::to_string(pitch) +
                             " yaw " + std::to_string(yaw));
                lv::Vec3 desired{pitch < 0 ? pitch + 360 : pitch, yaw < 0 ? yaw + 360 : yaw, 0};
                std::array<float, 3> cs{};
                e.CalculateContractness({desired.x, desired.y, desired.z}, cs);
                std::array<float, 3> expected = referenceSearch(e, desired);
                // Equal but for a near-tie between neighbouring table columns.
                EXPECT_NEAR(cs[0], expected[0], 0.0021f);
                EXPECT_EQ(cs[1], expected[1]);
                EXPECT_EQ(cs[2], expected[2]);
                EXPECT_EQ(e.dummyObj->rotation(), lv::Quat::identity());
            }
        }
    }
}

// Purely horizontal or vertical gazes are reached by the search's model within its resolution.
TEST(EyeSolver, SearchReachesGazesAlongTheAxes) {
    BuiltScene s;
    for (bool right : {true, false}) {
        Eye& e = s.eye(right);
        for (auto [pitch, yaw] :
             {std::pair{0.f, -30.f}, {0.f, 12.f}, {0.f, 35.f}, {-20.f, 0.f}, {15.f, 0.f}}) {
            lv::Vec3 desired{pitch < 0 ? pitch + 360 : pitch, yaw < 0 ? yaw + 360 : yaw, 0};
            lv::Vec3 target = lv::fromEuler(desired) * e.eyeVector;
            std::array<float, 3> cs{};
            e.CalculateContractness({desired.x, desired.y, desired.z}, cs);
            lv::Quat searched =
                e.RotatePartially(1, cs[1]) * e.RotatePartially(2, cs[2]) * e.RotatePartially(0, cs[0]);
            EXPECT_LT(angleBetweenDirections(searched * e.eyeVector, target), 0.5f)
                << (right ? "right" : "left") << " pitch " << pitch << " yaw " << yaw;
            e.RotateEye(cs);
            EXPECT_LT(angleBetweenDirections(BuiltScene::gaze(e), target), 1.f)
                << (right ? "right" : "left") << " pitch " << pitch << " yaw " << yaw;
        }
    }
}

TEST(EyeSolver, ForwardTurnWithOffsets) {
    BuiltScene s;
    Eye& e = *s.right;
    for (auto& [m, c] : e.contractions) c = 0;
    e.horizontalOverreaction = -0.45f; // abducens palsy
    e.RotateEye();
    expectSameRotation(e.gameObject().rotation(), lv::angleAxis(-40.5f, upOf(e, M::MedialRectus)));

    // c + offset beyond -1 is clamped before the range applies; the 90 degrees of adduction
    // that gives are stopped by the orbit at its 50.
    e.RotateEye(std::array<float, 3>{-0.8f, 0, 0});
    expectSameRotation(e.gameObject().rotation(), lv::angleAxis(-50, upOf(e, M::MedialRectus)));
    EXPECT_EQ(e.GetMuscleContraction(M::MedialRectus), 0.f); // given values are not stored

    // Rows compose horizontal after vertical after oblique.
    e.horizontalOverreaction = 0;
    e.RotateEye(std::array<float, 3>{0.2f, -0.1f, 0.3f});
    lv::Quat expected = lv::angleAxis(18, upOf(e, M::LateralRectus)) *
                        lv::angleAxis(-9, rightOf(e, M::SuperiorRectus)) *
                        lv::angleAxis(27, rightOf(e, M::InferiorOblique));
    expectSameRotation(e.gameObject().rotation(), expected);

    // The left eye turns the other way about the same axes.
    s.left->RotateEye(std::array<float, 3>{0.2f, 0, 0});
    expectSameRotation(s.left->gameObject().rotation(), lv::angleAxis(-18, upOf(*s.left, M::LateralRectus)));
}

TEST(EyeSolver, DebugLines) {
    BuiltScene s;
    Eye& e = *s.right;
    e.debug = true;
    e.horizontalOverreaction = -0.45f;
    for (auto& [m, c] : e.contractions) c = 0;
    s.world.log.clear();
    e.RotateEye();
    const auto& lines = s.world.log.lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].text.rfind("MR: (", 0), 0u) << lines[0].text;
    EXPECT_EQ(lines[1].text.rfind("SR: (", 0), 0u);
    EXPECT_EQ(lines[2].text.rfind("SO: (", 0), 0u);
    EXPECT_EQ(lines[3].text, "Final: " + lv::formatVec3(lv::toEuler(e.gameObject().rotation())));

    s.world.log.clear();
    float k1, k2;
    e.calculateUsageCoefficientsByAngle(0, k1, k2);
    ASSERT_EQ(s.world.log.lines().size(), 1u);
    EXPECT_EQ(s.world.log.lines()[0].text, "113/23/-67");

    // The left eye writes no usage line.
    s.left->debug = true;
    s.world.log.clear();
    s.left->calculateUsageCoefficientsByAngle(0, k1, k2);
    EXPECT_TRUE(s.world.log.lines().empty());
}

// dummyObj away from the eye's centre moves as the turns about the eye's centre move it, and ends
// at the identity rotation.
TEST(EyeSolver, DummyObjEndsWhereItsTurnsLeaveIt) {
    BuiltScene s;
    Eye& e = *s.right;
    e.dummyObj->localPosition = {0.1f, 0.05f, 0.2f};
    lv::World scratch;
    lv::GameObject* replay = scratch.createRoot("replay");
    replay->setPosition(e.dummyObj->position());
    const lv::Vec3 centre = e.gameObject().position();
    for (auto [deg, axis] : {std::pair{18.f, upOf(e, M::LateralRectus)},
                             {-9.f, rightOf(e, M::SuperiorRectus)},
                             {27.f, rightOf(e, M::InferiorOblique)}}) {
        replay->rotateAround(centre, axis, deg);
        replay->setRotation(lv::Quat::identity());
    }
    e.RotateEye(std::array<float, 3>{0.2f, -0.1f, 0.3f});
    EXPECT_LT((e.dummyObj->position() - replay->position()).length(), 1e-5f);
    EXPECT_EQ(e.dummyObj->rotation(), lv::Quat::identity());
}

TEST(EyeSolver, MissingReferenceObjectIsLoggedOnceAndSkipped) {
    BuiltScene s;
    Eye& e = *s.right;
    lv::Quat before = e.gameObject().rotation();
    e.musclesObjs.at(M::InferiorOblique) = nullptr;
    s.world.log.clear();
    std::array<float, 3> cs{7, 7, 7};
    e.CalculateContractness({0, 30, 0}, cs);
    e.RotateEye();
    EXPECT_EQ(cs, (std::array<float, 3>{7, 7, 7}));
    EXPECT_EQ(e.gameObject().rotation(), before);
    EXPECT_EQ(s.world.log.lines().size(), 1u);
}
