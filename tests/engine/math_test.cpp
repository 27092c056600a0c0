#include "engine/math.hpp"

#include <gtest/gtest.h>

using namespace lv;

namespace {
void expectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
} // namespace

TEST(Math, AngleAxisTurnsTheDocumentedWay) {
    // Positive about up turns forward towards right; positive about right turns forward down.
    expectNear(angleAxis(90, Vec3::up()) * Vec3::forward(), Vec3::right());
    expectNear(angleAxis(90, Vec3::right()) * Vec3::forward(), {0, -1, 0});
    Quat q = angleAxis(60, {0, 0, 1});
    EXPECT_NEAR(q.z, std::sin(30 * kDeg2Rad), 1e-6);
    EXPECT_NEAR(q.w, std::cos(30 * kDeg2Rad), 1e-6);
}

TEST(Math, HamiltonProductAppliesRightOperandFirst) {
    Quat a = angleAxis(90, Vec3::up()), b = angleAxis(90, Vec3::right());
    Vec3 v = Vec3::forward();
    expectNear((a * b) * v, a * (b * v));
    expectNear((a * b) * v, {0, -1, 0}); // down, then yaw leaves it down
    expectNear((b * a) * v, {1, 0, 0});
}

TEST(Math, EulerAppliesZThenXThenY) {
    Vec3 e{20, 30, 40};
    Quat expected = angleAxis(30, Vec3::up()) * angleAxis(20, Vec3::right()) * angleAxis(40, Vec3::forward());
    Quat q = fromEuler(e);
    EXPECT_NEAR(std::abs(dot(q, expected)), 1.f, 1e-6);
    expectNear(toEuler(q), e, 1e-3f);
}

TEST(Math, EulerReadsBackInZeroTo360) {
    struct Case {
        Vec3 in, out;
    } cases[] = {
        {{-10, 0, 0}, {350, 0, 0}}, {{0, -35, 0}, {0, 325, 0}},     {{0, 0, -5}, {0, 0, 355}},
        {{0, 370, 0}, {0, 10, 0}},  {{-20, -30, 0}, {340, 330, 0}},
    };
    for (auto& c : cases) {
        Vec3 e = toEuler(fromEuler(c.in));
        expectNear(e, c.out, 2e-3f);
        for (float v : {e.x, e.y, e.z}) {
            EXPECT_GE(v, 0.f);
            EXPECT_LT(v, 360.f);
        }
    }
}

TEST(Math, LookRotationKeepsUpNearWorldUp) {
    Vec3 dir = Vec3{1, 1, 2}.normalized();
    Quat q = lookRotation(dir);
    expectNear(q * Vec3::forward(), dir);
    EXPECT_NEAR(dot(q * Vec3::right(), Vec3::up()), 0.f, 1e-5); // no roll
    EXPECT_GT((q * Vec3::up()).y, 0.f);
    // Looking along -z (yaw 180), the Euler angles read (0, 180, 0).
    expectNear(toEuler(lookRotation({0, 0, -1})), {0, 180, 0}, 1e-3f);
}

TEST(Math, MatrixInverseAndPerspective) {
    Mat4 m = Mat4::trs({1, 2, 3}, angleAxis(33, Vec3{1, 2, 0}.normalized()), {2, 2, 2});
    Vec3 p{0.5f, -1, 4};
    expectNear(m.inverse().transformPoint(m.transformPoint(p)), p);
    Mat4 proj = Mat4::perspective(60, 1, 1, 100);
    EXPECT_NEAR(proj.transformPoint({0, 0, 1}).z, -1.f, 1e-5);
    EXPECT_NEAR(proj.transformPoint({0, 0, 100}).z, 1.f, 1e-4);
}
