// The regular view's zoom on an upright phone, through two real pointers: a pinch brings the eyes
// closer (up to 2.5 times as large) and back without turning them, a double tap returns to the
// start, and the muscle view is entered from and left to the zoom the user chose.
#include "driver/driver.hpp"
#include "driver_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>

using lv::driver::json;

namespace {

class ZoomDriverTest : public testing_support::DriverFixture {
  protected:
    void SetUp() override {
        lv::driver::Options o;
        o.screenWidth = 1170;
        o.screenHeight = 2532;
        o.pixelRatio = 3;
        driver = lv::driver::Driver::create(o);
        step(2);
    }
    void pointer(const char* phase, int id, float x, float y) {
        ok({{"op", "pointer"}, {"phase", phase}, {"id", id}, {"x", x}, {"y", y}});
    }
    float zoom() { return ok({{"op", "state"}})["camera"]["zoom"].get<float>(); }
    json gaze() { return ok({{"op", "state"}})["eyes"]["right"]["gaze"]; }
    // Pupils apart on the screen, CSS pixels.
    float pupilsApart() {
        auto x = [&](const char* path) {
            return ok({{"op", "get"}, {"path", path}})["object"]["screenPoint"][0].get<float>() / 3;
        };
        return std::fabs(x("Head Root/Eyes/left eye parent/eyeball_left_j/Left Pupil Centre") -
                         x("Head Root/Eyes/right eye parent/eyeball_right_j/Right Pupil Centre"));
    }
    // Two fingers about the screen's middle, `from` and then `to` pixels apart, over 10 frames.
    void pinch(float from, float to) {
        const float cx = 585, cy = 1500;
        pointer("down", 1, cx - from / 2, cy);
        step();
        pointer("down", 2, cx + from / 2, cy);
        step();
        for (int i = 1; i <= 10; ++i) {
            const float d = from + (to - from) * float(i) / 10;
            pointer("move", 1, cx - d / 2, cy);
            pointer("move", 2, cx + d / 2, cy);
            step();
        }
        pointer("up", 2, cx + to / 2, cy);
        step();
        pointer("up", 1, cx - to / 2, cy);
        step();
    }
    void tap(float x, float y) {
        pointer("down", 0, x, y);
        step();
        pointer("up", 0, x, y);
        step();
    }
};

float distance(const json& a, const json& b) {
    float s = 0;
    for (int i = 0; i < 3; ++i) s += std::pow(a[i].get<float>() - b[i].get<float>(), 2.f);
    return std::sqrt(s);
}

} // namespace

TEST_F(ZoomDriverTest, APinchZoomsTowardsTheEyesWithinItsRangeAndNeverTurnsThem) {
    const float start = zoom(), apart = pupilsApart();
    // The first finger hands the gaze over to it; from the second finger on the gaze holds.
    pointer("down", 1, 485, 1500);
    step(2);
    const json held = gaze();
    pointer("down", 2, 685, 1500);
    step();
    for (int i = 1; i <= 10; ++i) {
        pointer("move", 1, 485 - 10.f * i, 1500 + 30.f * i);
        pointer("move", 2, 685 + 10.f * i, 1500 + 30.f * i);
        step();
    }
    EXPECT_LT(distance(gaze(), held), 1e-4f) << "the pinch turned the eyes";
    pointer("up", 1, 385, 1800);
    step();
    EXPECT_LT(distance(gaze(), held), 1e-4f) << "the finger left over from a pinch turned the eyes";
    pointer("up", 2, 785, 1800);
    step();
    EXPECT_NEAR(zoom(), start / 2, start * 0.02f) << "spreading two fingers to twice their distance";
    EXPECT_GT(pupilsApart(), apart * 1.8f);

    // Further in stops at 2.5 times the start; pinching back stops at the start.
    pinch(100, 900);
    EXPECT_NEAR(zoom(), start / 2.5f, 1e-3f);
    pinch(900, 100);
    pinch(900, 100);
    EXPECT_NEAR(zoom(), start, 1e-3f);
}

TEST_F(ZoomDriverTest, ADoubleTapReturnsToTheStartAndTheViewsKeepTheUsersZoom) {
    const float start = zoom();
    pinch(200, 400);
    const float chosen = zoom();
    ASSERT_LT(chosen, start * 0.6f);

    // Two taps far apart, or far between, are no double tap.
    tap(300, 1500);
    tap(900, 1500);
    step(20);
    tap(600, 1500);
    EXPECT_NEAR(zoom(), chosen, 1e-3f);
    step(20);
    tap(600, 1500);
    tap(610, 1490);
    step(15);
    EXPECT_NEAR(zoom(), start, 1e-3f);

    // The muscle view starts from the chosen zoom and gives it back.
    pinch(200, 400);
    ok({{"op", "press"}, {"path", "Canvas/Lerp Targets/Default Panel/Bottom Elements/Buttons/Muscle View Button"}});
    step(2);
    EXPECT_NEAR(zoom(), chosen, 0.2f) << "the transition starts where the user left the zoom";
    step(60);
    ok({{"op", "call"}, {"target", "GameManager"}, {"method", "ShowGUI"}});
    step(90);
    EXPECT_EQ(ok({{"op", "state"}})["mode"], "Regular");
    EXPECT_NEAR(zoom(), chosen, 1e-3f);
}
