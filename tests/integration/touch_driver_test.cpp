// What a finger reaches, driven through the automation's pointer commands on the real scene: the
// examination tool under a finger, a held contraction slider, the muscle-view orbit, the eye
// panels' lists (and the mouse wheel), two fingers at once, and the open credits.
#include "driver/driver.hpp"
#include "driver_fixture.hpp"
#include "engine/camera.hpp"

#include <gtest/gtest.h>

#include <cmath>

using lv::driver::json;

namespace {

constexpr const char* kButtons = "Canvas/Lerp Targets/Default Panel/Bottom Elements/Buttons/";
constexpr const char* kRightList = "Canvas/Lerp Targets/Right Eye Panel/Scroll View";
constexpr const char* kKnob = "Canvas/Muscle View Panel/Joystick/Joystick Control";
constexpr const char* kCredits = "Canvas/Credits Panel/Scroll View";
constexpr const char* kTool = "Camera Pivot/Main Camera/Flashlight";

class TouchDriverTest : public testing_support::DriverFixture {
  protected:
    void SetUp() override {
        driver = lv::driver::Driver::create({});
        ok({{"op", "step"}});
    }
    void pointer(const char* phase, lv::Vec2 at, int id = 0) {
        ok({{"op", "pointer"}, {"phase", phase}, {"x", at.x}, {"y", at.y}, {"id", id}});
    }
    // Down, `frames` moves along the line, and (unless kept) up.
    void glide(lv::Vec2 from, lv::Vec2 to, int frames, int id = 0, bool lift = true) {
        pointer("down", from, id);
        step();
        for (int i = 1; i <= frames; ++i) {
            pointer("move", from + (to - from) * (float(i) / float(frames)), id);
            step();
        }
        if (lift) {
            pointer("up", to, id);
            step();
        }
    }
    void press(const std::string& path) { ok({{"op", "press"}, {"path", path}}); }
    lv::Vec2 centreOf(const std::string& path) {
        json r = get(path)["components"]["rect"]["screenRect"];
        return {(r[0].get<float>() + r[2].get<float>()) / 2, (r[1].get<float>() + r[3].get<float>()) / 2};
    }
    lv::Vec2 onScreen(const std::string& path) {
        json p = get(path)["position"];
        lv::Vec3 s = lv::Camera::main(driver->world())
                         ->worldToScreenPoint({p[0].get<float>(), p[1].get<float>(), p[2].get<float>()});
        return {s.x, s.y};
    }
    float yaw() {
        float v = state()["camera"]["pivotEuler"][1].get<float>();
        return v > 180 ? v - 360 : v;
    }
    float sliderValue(const std::string& path) { return get(path)["components"]["slider"]["value"].get<float>(); }
    float listPosition() { return get(kRightList)["components"]["scrollView"]["position"][1].get<float>(); }
    static float angle(const json& a, const json& b) {
        float dot = 0, la = 0, lb = 0;
        for (int i = 0; i < 3; ++i) {
            dot += a[i].get<float>() * b[i].get<float>();
            la += a[i].get<float>() * a[i].get<float>();
            lb += b[i].get<float>() * b[i].get<float>();
        }
        return std::acos(std::min(1.f, dot / std::sqrt(la * lb))) * 57.29578f;
    }
    void openView(const char* button, const char* mode) {
        press(std::string(kButtons) + button);
        step(45);
        json s = state();
        ASSERT_EQ(s["mode"], mode);
        ASSERT_EQ(s["animating"], false);
    }
    std::string contractionSlider(const char* muscle) {
        return state()["eyes"]["right"]["panel"]["contractionSliders"][muscle].get<std::string>();
    }
    void openRightPanel() {
        press("Canvas/Lerp Targets/Default Panel/Right Eye Button");
        step(20);
        ASSERT_EQ(get("Canvas")["components"]["GameManager"]["notCentered"], true);
    }
};

} // namespace

TEST_F(TouchDriverTest, AFingerMovesTheTorchToAPupilAndBothPupilsConstrict) {
    openView("Pupil View Button", "Pupils");
    json before = state();
    ASSERT_FALSE(before["tool"].is_null());
    EXPECT_EQ(before["eyes"]["right"]["pupil"], 80);
    EXPECT_EQ(before["eyes"]["left"]["pupil"], 80);

    // A finger beside the torch moves nothing.
    const lv::Vec2 torch = onScreen(kTool);
    glide(torch + lv::Vec2{400, 300}, torch + lv::Vec2{200, 500}, 10);
    EXPECT_EQ(state()["tool"]["localPosition"], before["tool"]["localPosition"]);

    // Onto the right pupil: the torch stops at its sideways limit, closest to that pupil.
    const lv::Vec2 pupil = onScreen("Head Root/Eyes/right eye parent/eyeball_right_j/Right Pupil Centre");
    glide(torch, pupil, 20, 0, false);
    json lit = state();
    const json at = lit["tool"]["localPosition"];
    EXPECT_NEAR(std::abs(at[0].get<float>()), 0.145f, 1e-4f) << at;
    EXPECT_NEAR(at[2].get<float>(), before["tool"]["localPosition"][2].get<float>(), 1e-5f) << "same depth";
    const float right = lit["eyes"]["right"]["pupil"].get<float>();
    EXPECT_LT(right, 40.f) << "direct reflex";
    EXPECT_FLOAT_EQ(lit["eyes"]["left"]["pupil"].get<float>(), right) << "consensual reflex";

    // Over to the left pupil: the left eye, now the nearer, sets both pupils.
    const lv::Vec2 other = onScreen("Head Root/Eyes/left eye parent/eyeball_left_j/Left Pupil Centre");
    for (int i = 1; i <= 10; ++i) {
        pointer("move", pupil + (other - pupil) * (float(i) / 10));
        step();
    }
    pointer("up", other);
    step();
    json left = state();
    EXPECT_LT(left["tool"]["localPosition"][0].get<float>() * at[0].get<float>(), 0.f) << "crossed over";
    EXPECT_LT(left["eyes"]["left"]["pupil"].get<float>(), 40.f);
    EXPECT_FLOAT_EQ(left["eyes"]["right"]["pupil"].get<float>(), left["eyes"]["left"]["pupil"].get<float>());
}

TEST_F(TouchDriverTest, AHeldContractionSliderDrivesItsMuscleUntilTheFingerLifts) {
    openRightPanel();
    const std::string slider = contractionSlider("LateralRectus");
    const lv::Vec2 c = centreOf(slider);
    json before = state()["eyes"]["right"];
    // Along the slider towards its end, and held there.
    glide(c, c + lv::Vec2{250, 0}, 8, 0, false);
    const float value = sliderValue(slider);
    EXPECT_GT(value, 0.3f);
    for (int frame = 0; frame < 10; ++frame) {
        step();
        json eye = state()["eyes"]["right"];
        ASSERT_FLOAT_EQ(eye["contractions"]["LateralRectus"].get<float>(), value) << "frame " << frame;
        ASSERT_FLOAT_EQ(eye["contractions"]["MedialRectus"].get<float>(), -value);
        ASSERT_FLOAT_EQ(sliderValue(slider), value);
    }
    EXPECT_GT(angle(state()["eyes"]["right"]["gaze"], before["gaze"]), 3.f) << "the eye turns with its muscle";

    // Lifted: a finger on the face hands the eyes back to gaze following.
    pointer("up", c + lv::Vec2{250, 0});
    step();
    glide({1500, 540}, {1510, 540}, 3);
    EXPECT_NE(state()["eyes"]["right"]["contractions"]["LateralRectus"].get<float>(), value);
}

TEST_F(TouchDriverTest, TheOrbitFollowsItsFingerCoastsBrieflyAndStopsUnderAStillFinger) {
    openView("Muscle View Button", "MuscleView");
    const lv::Vec2 from{200, 600};
    const float start = yaw();

    // Turns with the finger: 100 pixels, 0.18 degrees each on this screen.
    glide(from, from + lv::Vec2{100, 0}, 5, 0, false);
    const float moved = yaw();
    EXPECT_NEAR(moved - start, 18.f, 1.5f);
    step(10);
    EXPECT_NEAR(yaw(), moved, 1e-3f) << "a still finger holds the head";
    pointer("up", from + lv::Vec2{100, 0});
    step(10);
    EXPECT_NEAR(yaw(), moved, 0.2f) << "released after holding still: no coasting";

    // A flick coasts on and settles within half a second.
    glide(from, from + lv::Vec2{-160, 0}, 4);
    const float flicked = yaw();
    step(2);
    const float coasting = yaw();
    EXPECT_LT(coasting, flicked - 1.f) << "it coasts on in the flick's direction";
    step(13);
    const float settled = yaw();
    step(15);
    EXPECT_NEAR(yaw(), settled, 1e-3f) << "settled";
    EXPECT_GT(settled, flicked - 20.f) << "a short coast";

    // A finger landing on a coasting head stops it.
    glide(from, from + lv::Vec2{-160, 0}, 4);
    pointer("down", {900, 300});
    step();
    const float caught = yaw();
    step(10);
    EXPECT_NEAR(yaw(), caught, 1e-3f);
    pointer("up", {900, 300});
    step();

    // Neither the joystick's finger nor a pinch turns the head.
    const float still = yaw();
    const lv::Vec2 knob = centreOf(kKnob);
    glide(knob, knob + lv::Vec2{-60, 40}, 6);
    EXPECT_NEAR(yaw(), still, 1e-3f) << "joystick";
    pointer("down", {600, 500}, 0);
    pointer("down", {1300, 500}, 1);
    step();
    for (int i = 1; i <= 6; ++i) {
        pointer("move", {600.f - 30 * i, 500}, 0);
        pointer("move", {1300.f + 30 * i, 500}, 1);
        step();
    }
    pointer("up", {420, 500}, 0);
    pointer("up", {1480, 500}, 1);
    step(5);
    EXPECT_NEAR(yaw(), still, 1e-3f) << "pinch";
}

TEST_F(TouchDriverTest, AVerticalDragScrollsThePanelFromASliderAndOnlyADragAlongTheSliderMovesIt) {
    openRightPanel();
    pointer("down", {1300, 600}); // the gaze belongs to a finger beside the panel
    step(2);
    pointer("up", {1300, 600});
    step();
    const std::string slider = contractionSlider("MedialRectus");
    const float top = listPosition();
    ASSERT_FLOAT_EQ(top, 1.f);

    // Along the slider: it moves, the list does not.
    const float list = listPosition();
    const std::string strength = state()["eyes"]["right"]["panel"]["strengthSliders"]["MedialRectus"].get<std::string>();
    const lv::Vec2 s = centreOf(strength);
    const float strong = sliderValue(strength);
    glide(s, s + lv::Vec2{-300, 25}, 8);
    EXPECT_LT(sliderValue(strength), strong - 0.2f);
    EXPECT_FLOAT_EQ(listPosition(), list);

    // A press without a drag changes nothing.
    const float now = sliderValue(strength);
    pointer("down", s + lv::Vec2{200, 0});
    step(3);
    pointer("up", s + lv::Vec2{200, 0});
    step();
    EXPECT_FLOAT_EQ(sliderValue(strength), now);
    step(5);
    const json gaze = state()["eyes"]["right"]["gaze"];
    const float value = sliderValue(slider);

    // Up from the slider, slightly slanted: the list scrolls, the slider and the eyes stay.
    const lv::Vec2 c = centreOf(slider);
    glide(c, c + lv::Vec2{30, 240}, 10);
    const float scrolled = listPosition();
    EXPECT_LT(scrolled, 0.95f);
    EXPECT_FLOAT_EQ(sliderValue(slider), value);
    EXPECT_LT(angle(state()["eyes"]["right"]["gaze"], gaze), 1e-3f);

    // Up from further down the list: the same.
    const lv::Vec2 name = centreOf(kRightList) + lv::Vec2{0, -200};
    glide(name, name + lv::Vec2{0, 150}, 8);
    EXPECT_LT(listPosition(), scrolled);
    EXPECT_LT(angle(state()["eyes"]["right"]["gaze"], gaze), 1e-3f);

    // The mouse wheel over the list scrolls it; over the face it does not.
    const float beforeWheel = listPosition();
    ok({{"op", "wheel"}, {"delta", -0.2}, {"x", c.x}, {"y", c.y}});
    step();
    EXPECT_LT(listPosition(), beforeWheel - 0.05f);
    const float afterWheel = listPosition();
    ok({{"op", "wheel"}, {"delta", 0.3}, {"x", 1400}, {"y", 540}});
    step();
    EXPECT_FLOAT_EQ(listPosition(), afterWheel);
    ok({{"op", "wheel"}, {"delta", 0.3}, {"x", c.x}, {"y", c.y}});
    step();
    EXPECT_GT(listPosition(), afterWheel);
}

TEST_F(TouchDriverTest, TwoFingersAreToldApartByTheirOwnPointerIds) {
    // Lifting the second of two fingers leaves the eyes on the first.
    pointer("down", {300, 540}, 0);
    step(3);
    const json onFirst = state()["eyes"]["right"]["gaze"];
    ASSERT_GT(onFirst[0].get<float>(), 0.05f) << "towards the patient's right";
    pointer("down", {1650, 540}, 1);
    step(3);
    pointer("up", {1650, 540}, 1);
    step(3);
    EXPECT_LT(angle(state()["eyes"]["right"]["gaze"], onFirst), 0.5f);
    pointer("up", {300, 540}, 0);
    step();

    openView("Muscle View Button", "MuscleView");
    const lv::Vec2 knob = centreOf(kKnob);
    // A finger lands on the knob in the same frame as another finger's move elsewhere: the
    // knob is still that finger's.
    pointer("down", {200, 600}, 0);
    step();
    pointer("down", knob, 1);
    pointer("move", {210, 600}, 0);
    step();
    EXPECT_EQ(get("Canvas")["components"]["GameManager"]["moveJoystick"], true);
    // A second finger during the joystick drag does not take it over or end it.
    const json anchors = get(kKnob)["components"]["rect"]["anchorMin"];
    pointer("move", knob + lv::Vec2{-40, 30}, 1);
    step();
    const json moved = get(kKnob)["components"]["rect"]["anchorMin"];
    EXPECT_NE(moved, anchors);
    pointer("move", {400, 700}, 0);
    step();
    pointer("up", {400, 700}, 0);
    step();
    EXPECT_EQ(get(kKnob)["components"]["rect"]["anchorMin"], moved) << "the other finger moves no knob";
    EXPECT_EQ(state()["flags"]["spoofEyeLooking"], true);
    pointer("up", knob + lv::Vec2{-40, 30}, 1);
    step();
    EXPECT_EQ(state()["flags"]["spoofEyeLooking"], false) << "the knob's finger hands the gaze back";

    // Muscle drags work again: a finger on a muscle changes its contraction.
    json found = ok({{"op", "find"}, {"name", "LateralRectus"}})["paths"];
    std::string collider;
    for (const auto& p : found)
        if (p.get<std::string>().find("Muscle Colliders") != std::string::npos) collider = p.get<std::string>();
    ASSERT_FALSE(collider.empty());
    const bool rightEye = collider.find("Screen Left") != std::string::npos;
    const char* side = rightEye ? "right" : "left";
    const float rest = state()["eyes"][side]["contractions"]["LateralRectus"].get<float>();
    const lv::Vec2 m = onScreen(collider);
    glide(m, m + lv::Vec2{rightEye ? -120.f : 120.f, 0}, 6, 0, false);
    EXPECT_GT(std::abs(state()["eyes"][side]["contractions"]["LateralRectus"].get<float>() - rest), 0.05f);
    pointer("up", m);
    step();
}

TEST_F(TouchDriverTest, TheOpenCreditsHoldTheFingerScrollUnderItAndResume) {
    press("Canvas/Lerp Targets/Top Elements/Credits Button");
    step(10);
    const json gaze = state()["eyes"]["right"]["gaze"];
    const lv::Vec2 c = centreOf(kCredits);
    auto roll = [&] { return get(kCredits)["components"]["AutoScrollView"]; };

    // Held still: the roll waits.
    pointer("down", c);
    step();
    const json held = roll();
    step(60);
    EXPECT_EQ(roll()["currentState"], held["currentState"]);
    EXPECT_EQ(roll()["timeWaited"], held["timeWaited"]);
    // Dragged up: the text follows the finger.
    for (int i = 1; i <= 8; ++i) {
        pointer("move", c + lv::Vec2{0, 25.f * i});
        step();
    }
    const float scrolled = roll()["position"][1].get<float>();
    EXPECT_LT(scrolled, 0.9f);
    pointer("up", c + lv::Vec2{0, 200});
    step(40);
    EXPECT_NE(roll()["timeWaited"], held["timeWaited"]) << "the roll goes on after the release";

    // A sideways swipe over the credits opens no panel, and the eyes never followed.
    glide(c + lv::Vec2{-300, 0}, c + lv::Vec2{300, 0}, 4);
    step(20);
    EXPECT_EQ(get("Canvas")["components"]["GameManager"]["notCentered"], false);
    EXPECT_LT(angle(state()["eyes"]["right"]["gaze"], gaze), 1e-3f);
    EXPECT_EQ(state()["flags"]["overUISelectable"], true);
}

TEST_F(TouchDriverTest, AFingerDragsEachToolSidewaysAtItsDepth) {
    openView("Pupil View Button", "Pupils");
    for (const char* tool : {"Flashlight", "Paddle"}) {
        ok({{"op", "call"}, {"target", "GameManager"}, {"method", std::string("Spawn") + tool}});
        step();
        const std::string path = std::string("Camera Pivot/Main Camera/") + tool;
        const json before = get(path)["localPosition"];
        const lv::Vec2 at = onScreen(path);
        glide(at, at + lv::Vec2{-60, 0}, 10, 0, false);
        const json after = get(path)["localPosition"];
        EXPECT_LT(after[0].get<float>(), before[0].get<float>() - 0.01f) << tool << " follows the finger";
        EXPECT_NEAR(after[2].get<float>(), before[2].get<float>(), 1e-5f) << tool << " keeps its depth";
        // A second finger that lands and moves elsewhere while the first still holds the tool
        // leaves it where the first finger put it.
        glide(at + lv::Vec2{300, -400}, at + lv::Vec2{400, -300}, 5, 1);
        EXPECT_EQ(get(path)["localPosition"], after) << tool << " stays with its own finger";
        pointer("up", at + lv::Vec2{-60, 0});
        step();
    }
}
