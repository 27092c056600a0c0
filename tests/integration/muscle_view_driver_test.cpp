// The muscle view with a finger: a drag along a muscle pulls it by the stated gain and turns the
// globe the way that muscle turns the eye; the joystick turns the globe exactly as the regular
// view turns the eyeball for the same gaze; the muscles' touch targets follow the turned globe.
#include "driver/driver.hpp"
#include "driver_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using lv::driver::json;

namespace {

constexpr const char* kRightEye = "Head Root/Muscle View Models/Right Eye Muscles/";
constexpr const char* kRightColliders = "Head Root/Muscle View Models/Right Eye Muscles/Screen Left Muscle Colliders/";

struct Vec {
    float x = 0, y = 0, z = 0;
};
Vec vec(const json& j) { return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()}; }
Vec rotate(const json& q, Vec v) {
    const float x = q[0].get<float>(), y = q[1].get<float>(), z = q[2].get<float>(), w = q[3].get<float>();
    const Vec t{2 * (y * v.z - z * v.y), 2 * (z * v.x - x * v.z), 2 * (x * v.y - y * v.x)};
    return {v.x + w * t.x + (y * t.z - z * t.y), v.y + w * t.y + (z * t.x - x * t.z),
            v.z + w * t.z + (x * t.y - y * t.x)};
}
float angleBetween(const json& a, const json& b) {
    float d = 0;
    for (int i = 0; i < 4; ++i) d += a[i].get<float>() * b[i].get<float>();
    return 2 * std::acos(std::min(1.f, std::abs(d))) * 57.29578f;
}

class MuscleView : public testing_support::DriverCommands {
  public:
    MuscleView(int width, int height, float dpr) : dpr(dpr) {
        lv::driver::Options o;
        o.screenWidth = width;
        o.screenHeight = height;
        o.pixelRatio = dpr;
        driver = lv::driver::Driver::create(o);
        ok({{"op", "step"}});
    }
    json rightEye() { return ok({{"op", "state"}})["eyes"]["right"]; }
    void enter() {
        ok({{"op", "press"}, {"path", ok({{"op", "find"}, {"name", "Muscle View Button"}})["paths"][0]}});
        step(120);
        ASSERT_EQ(ok({{"op", "state"}})["mode"], "MuscleView");
    }
    void pointer(const char* phase, float x, float y) {
        ok({{"op", "pointer"}, {"phase", phase}, {"x", x}, {"y", y}});
    }
    // A finger moves in six steps from one point to another and stays down there.
    void dragAndHold(float x0, float y0, float x1, float y1) {
        pointer("down", x0, y0);
        step();
        for (int i = 1; i <= 6; ++i) {
            pointer("move", x0 + (x1 - x0) * i / 6, y0 + (y1 - y0) * i / 6);
            step();
        }
        step(3);
    }

    float dpr;
};

} // namespace

// A 40 CSS px drag along a muscle's line on the screen, towards its origin, pulls it by 0.3
// (0.0075 per pixel) and turns the right eye's globe by that muscle's primary action, in either
// model of the eyes; the finger holds it there, and lifted, the muscle and the globe go back.
TEST(MuscleViewDriver, ADragPullsAMuscleAndTurnsTheGlobeItsWay) {
    struct Case {
        const char* muscle;
        Vec towards; // the line of sight moves this way (world: +x the patient's right, +y up)
    };
    const Case cases[] = {
        {"LateralRectus", {1, 0, 0}},  {"MedialRectus", {-1, 0, 0}},   {"SuperiorRectus", {0, 1, 0}},
        {"InferiorRectus", {0, -1, 0}}, {"SuperiorOblique", {0, -1, 0}}, {"InferiorOblique", {0, 1, 0}},
    };
    for (const char* model : {"seed", "clinical"})
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(model) + " " + c.muscle);
        MuscleView v(1170, 2532, 3);
        v.ok({{"op", "model"}, {"name", model}});
        v.enter();
        const json rest = v.get(std::string(kRightEye) + "Globe")["rotation"];
        const json collider = v.get(std::string(kRightColliders) + c.muscle);
        const json ends = collider["components"]["collider"]["screenEnds"];
        // The capsule's first end lies towards the origin, its second towards the insertion.
        const Vec origin = vec(ends[0]), insertion = vec(ends[1]), centre = vec(collider["screenPoint"]);
        const float dx = origin.x - insertion.x, dy = origin.y - insertion.y, len = std::hypot(dx, dy);
        ASSERT_GT(len, 1.f);
        const float before = v.rightEye()["contractions"][c.muscle].get<float>();
        const float px = 40 * v.dpr;
        v.dragAndHold(centre.x, centre.y, centre.x + dx / len * px, centre.y + dy / len * px);

        const json held = v.rightEye();
        EXPECT_NEAR(held["contractions"][c.muscle].get<float>() - before, -0.3f, 0.03f);
        const json globe = v.get(std::string(kRightEye) + "Globe")["rotation"];
        const Vec sight = rotate(globe, {0, 0, 1}), start = rotate(rest, {0, 0, 1});
        EXPECT_GT((sight.x - start.x) * c.towards.x + (sight.y - start.y) * c.towards.y, 0.2f)
            << "the line of sight (" << sight.x << ", " << sight.y << ") turns by the muscle's primary action";
        v.step(10);
        EXPECT_NEAR(v.rightEye()["contractions"][c.muscle].get<float>(), held["contractions"][c.muscle].get<float>(),
                    1e-4f)
            << "a finger held still holds the muscle";

        v.pointer("up", centre.x + dx / len * px, centre.y + dy / len * px);
        v.step(60);
        EXPECT_NEAR(v.rightEye()["contractions"][c.muscle].get<float>(), before, 1e-4f);
        EXPECT_LT(angleBetween(v.get(std::string(kRightEye) + "Globe")["rotation"], rest), 0.5f);
    }
}

// On a wide screen the joystick is a miniature of the regular view's screen: the knob at a point
// aims the eyes where a finger at the same place of the regular view does, and the globe takes the
// very rotation that the regular eyeball takes there, in either model of the eyes. The muscles'
// touch targets move with it.
TEST(MuscleViewDriver, TheJoystickTurnsTheGlobeAsTheRegularEyeTurns) {
  for (const char* model : {"seed", "clinical"}) {
    SCOPED_TRACE(model);
    MuscleView v(1920, 1080, 1);
    v.ok({{"op", "model"}, {"name", model}});
    const float fx = 0.2f, fy = 0.8f; // up and to the screen's left: the patient's right
    v.pointer("down", 1920 * fx, 1080 * fy);
    v.step(5);
    const json regular = v.rightEye();
    v.pointer("up", 1920 * fx, 1080 * fy);
    v.step(5);

    v.enter();
    const std::string lateral = std::string(kRightColliders) + "LateralRectus";
    const json restEnds = v.get(lateral)["components"]["collider"]["ends"];
    const json area = v.get("Canvas/Muscle View Panel/Joystick")["components"]["rect"]["screenRect"];
    const float x0 = area[0].get<float>(), y0 = area[1].get<float>(), x1 = area[2].get<float>(), y1 = area[3].get<float>();
    v.dragAndHold((x0 + x1) / 2, (y0 + y1) / 2, x0 + (x1 - x0) * fx, y0 + (y1 - y0) * fy);

    const json turned = v.rightEye();
    for (const char* m : {"MedialRectus", "LateralRectus", "SuperiorRectus", "InferiorRectus", "SuperiorOblique",
                          "InferiorOblique"})
        EXPECT_NEAR(turned["contractions"][m].get<float>(), regular["contractions"][m].get<float>(), 0.01f) << m;
    const json globe = v.get(std::string(kRightEye) + "Globe")["rotation"];
    EXPECT_GT(angleBetween(globe, json::array({0, 0, 0, 1})), 10.f) << "the globe turns";
    EXPECT_LT(angleBetween(globe, regular["rotation"]), 0.5f) << "as the regular eyeball turned";

    // The insertion end of the lateral rectus' touch target turned with the globe, about its centre;
    // the origin end stayed in the orbit.
    const json ends = v.get(lateral)["components"]["collider"]["ends"];
    const Vec centre = vec(v.get(std::string(kRightEye) + "Globe")["position"]);
    const Vec originBefore = vec(restEnds[0]), originNow = vec(ends[0]);
    const Vec restInsertion = vec(restEnds[1]), nowInsertion = vec(ends[1]);
    EXPECT_LT(std::hypot(originNow.x - originBefore.x, originNow.y - originBefore.y, originNow.z - originBefore.z),
              0.03f);
    const Vec turnedRest = rotate(globe, {restInsertion.x - centre.x, restInsertion.y - centre.y,
                                          restInsertion.z - centre.z});
    const float moved = std::hypot(nowInsertion.x - restInsertion.x, nowInsertion.y - restInsertion.y,
                                   nowInsertion.z - restInsertion.z);
    EXPECT_GT(moved, 0.01f) << "the belly follows the insertion";
    const float offTurned = std::hypot(nowInsertion.x - centre.x - turnedRest.x, nowInsertion.y - centre.y - turnedRest.y,
                                       nowInsertion.z - centre.z - turnedRest.z);
    EXPECT_LT(offTurned, moved) << "towards where the turn takes the insertion";
  }
}
