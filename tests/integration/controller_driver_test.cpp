// The controller on the real scene, driven through the automation commands: the road of one
// touch, what a touch began on, the gaze limits and handshake, the start-up camera, and the side
// panels with their timings and guards.
#include "driver/driver.hpp"
#include "driver_fixture.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/draw_list.hpp"
#include "engine/world.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using lv::driver::json;

namespace {

constexpr const char* kPanel = "Canvas/Lerp Targets/Default Panel/";
constexpr const char* kRightTracker = "Head Root/Eyes/right eye parent/right mouseTracker";
constexpr const char* kLeftTracker = "Head Root/Eyes/left eye parent/left mouseTracker";

class ControllerDriverTest : public testing_support::DriverFixture {
  protected:
    void SetUp() override { start({}); }
    void start(lv::driver::Options o) {
        driver = lv::driver::Driver::create(o);
        ok({{"op", "step"}});
    }
    // The controller's operations, or another target's.
    json call(const std::string& method, const json& args = json::array(),
              const std::string& target = "GameManager") {
        return DriverFixture::call(target, method, args);
    }
    void pointer(const char* phase, float x, float y) {
        ok({{"op", "pointer"}, {"phase", phase}, {"x", x}, {"y", y}});
    }
    json flags() { return state()["flags"]; }
    json manager() { return get("Canvas")["components"]["GameManager"]; }
    json gaze(const char* side) { return state()["eyes"][side]["gaze"]; }
    // The centre of an interface element on the screen.
    std::pair<float, float> centreOf(const std::string& path) {
        json r = get(path)["components"]["rect"]["screenRect"];
        return {(r[0].get<float>() + r[2].get<float>()) / 2, (r[1].get<float>() + r[3].get<float>()) / 2};
    }
    float cameraX() { return state()["camera"]["position"][0].get<float>(); }
    static float signedAngle(const json& a) {
        float v = a.get<float>();
        return v > 180 ? v - 360 : v;
    }
    static float distance(const json& a, const json& b) {
        float s = 0;
        for (int i = 0; i < 3; ++i)
            s += (a[i].get<float>() - b[i].get<float>()) * (a[i].get<float>() - b[i].get<float>());
        return std::sqrt(s);
    }
    // Touches empty space once, so that the gaze belongs to the finger, and lifts.
    void handGazeToFinger(float x = 700, float y = 600) {
        pointer("down", x, y);
        step(2);
        pointer("up", x, y);
        step();
        ASSERT_EQ(flags()["spoofEyeLooking"], false);
    }
};

} // namespace

TEST_F(ControllerDriverTest, RoadOfOneTouchFromTouchDownToTheEyesTurning) {
    ASSERT_EQ(flags()["spoofEyeLooking"], true);
    json before = gaze("right");
    // To the screen's left is the patient's right, world +x.
    pointer("down", 300, 540);
    step();
    json f = flags();
    EXPECT_EQ(f["spoofEyeLooking"], false) << "the late step hands the gaze to the finger";
    EXPECT_EQ(f["overUISelectable"], false);
    EXPECT_EQ(f["overSlider"], false);
    EXPECT_EQ(manager()["lastFingerPos"], json::array({300, 540}));
    step();
    json after = gaze("right");
    EXPECT_GT(after[0].get<float>(), before[0].get<float>() + 0.2f) << after.dump();
    EXPECT_GT(gaze("left")[0].get<float>(), 0.2f);
    pointer("up", 300, 540);
    step();
    EXPECT_EQ(flags()["spoofEyeLooking"], false);
}

TEST_F(ControllerDriverTest, TouchOnASliderHoldsTheGazeWhileTheFingerMoves) {
    call("RevealRightEyeSettings");
    step(20);
    handGazeToFinger(1300, 600); // beside the open panel
    const std::string slider = state()["eyes"]["right"]["panel"]["contractionSliders"]["MedialRectus"].get<std::string>();
    auto [x, y] = centreOf(slider);
    pointer("down", x, y);
    step();
    EXPECT_EQ(flags()["overSlider"], true);
    EXPECT_EQ(flags()["overUISelectable"], false);
    EXPECT_EQ(manager()["usingSlider"], true);
    json held = gaze("right");
    // Mostly across the slider: the list takes the drag and lets go of the slider.
    pointer("move", x + 20.f, y - 30.f);
    step();
    EXPECT_EQ(manager()["usingSlider"], true) << "released only 0.1 s later";
    for (int i = 2; i <= 5; ++i) {
        pointer("move", x + 20.f * i, y - 30.f * i);
        step();
    }
    EXPECT_EQ(manager()["usingSlider"], false);
    EXPECT_LT(distance(gaze("right"), held), 1e-4f);
    pointer("up", x + 100, y - 150);
    step();
    EXPECT_LT(distance(gaze("right"), held), 1e-4f);
}

TEST_F(ControllerDriverTest, TouchOnAnIgnoredControlLeavesTheEyesAloneOnlyWhenInteractable) {
    struct Case {
        const char* path;
        bool interactable;
    };
    // The recenter button is inert while the interface is centred.
    const Case cases[] = {{"Right Eye Button", true}, {"Recenter Button", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        start({});
        handGazeToFinger();
        auto [x, y] = centreOf(std::string(kPanel) + c.path);
        pointer("down", x, y);
        step(2);
        EXPECT_EQ(flags()["overUISelectable"], c.interactable);
        EXPECT_EQ(flags()["overSlider"], false);
        json before = gaze("right");
        pointer("move", 1700, 900);
        step(2);
        const float moved = distance(gaze("right"), before);
        if (c.interactable)
            EXPECT_LT(moved, 1e-4f);
        else
            EXPECT_GT(moved, 0.05f);
        pointer("up", 1700, 900);
        step();
    }
}

TEST_F(ControllerDriverTest, FarTargetStopsAtTheHorizontalLimitAndBothEyesShareIt) {
    for (float x : {0.f, 1919.f}) {
        SCOPED_TRACE(x);
        pointer("down", x, 540);
        step(3);
        json right = get(kRightTracker)["euler"], left = get(kLeftTracker)["euler"];
        EXPECT_NEAR(std::abs(signedAngle(right[1])), 35.f, 1e-3f) << right.dump();
        EXPECT_NEAR(signedAngle(right[0]), 0.f, 1e-2f); // breathing lifts the head a little
        EXPECT_LT(distance(right, left), 1e-3f) << "the follower copies the leader's gaze";
        pointer("up", x, 540);
        step();
    }
    // An oblique target is held inside the ellipse: neither limit is reached at once.
    pointer("down", 0, 1079);
    step(3);
    json e = get(kRightTracker)["euler"];
    const float yaw = signedAngle(e[1]) / 35.f, pitch = signedAngle(e[0]) / 25.f;
    EXPECT_LE(std::abs(yaw), 1.f + 1e-4f);
    EXPECT_LE(std::abs(pitch), 1.f + 1e-4f);
    EXPECT_LT(std::abs(yaw), 0.999f);
}

TEST_F(ControllerDriverTest, NarrowScreensMoveTheCameraBackAtStartUp) {
    struct Case {
        int w, h;
        float z;
    };
    for (const Case& c :
         {Case{1024, 768, 11}, Case{1920, 1080, 10}, Case{1500, 1000, 10}, Case{1170, 2532, 11}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        lv::driver::Options o;
        o.screenWidth = c.w;
        o.screenHeight = c.h;
        start(o);
        EXPECT_NEAR(state()["camera"]["position"][2].get<float>(), c.z, 1e-5f);
        json f = flags();
        EXPECT_EQ(f["eyeSpoofPosition"], json::array({c.w * 0.5f, c.h * 0.5f}));
    }
}

TEST_F(ControllerDriverTest, LeftEyePanelSlidesInWithTheCameraAndOut) {
    const std::string panel = "Canvas/Lerp Targets/Left Eye Panel";
    EXPECT_GE(get(panel)["components"]["rect"]["screenRect"][0].get<float>(), 1919.5f)
        << "off the right edge";
    EXPECT_EQ(get(panel)["active"], false) << "kept out of the interface walks while off the screen";
    ok({{"op", "press"}, {"path", std::string(kPanel) + "Left Eye Button"}});
    // The click came with the release, in the press's second frame: the slide began then.
    EXPECT_EQ(manager()["sliding"], true);
    step(6);
    EXPECT_NEAR(cameraX(), -0.25f * (6.f / 30.f) / 0.5f, 1e-4f) << "linear in the frame time";
    call("LeftSwipe"); // ignored while a slide runs
    call("RightSwipe");
    step(10);
    json m = manager();
    EXPECT_EQ(m["sliding"], false);
    EXPECT_EQ(m["notCentered"], true);
    EXPECT_FLOAT_EQ(cameraX(), -0.25f);
    json lerp = get("Canvas/Lerp Targets")["components"]["rect"];
    EXPECT_NEAR(lerp["anchorMin"][0].get<float>(), -0.4f, 1e-6f);
    EXPECT_NEAR(lerp["anchorMax"][0].get<float>(), 0.6f, 1e-6f);
    EXPECT_NEAR(get("Canvas/Gradient")["components"]["rect"]["anchorMax"][0].get<float>(), 0.6f, 1e-6f);
    EXPECT_EQ(get(panel)["active"], true);
    json sr = get(panel)["components"]["rect"]["screenRect"];
    EXPECT_NEAR(sr[0].get<float>(), 1920 * 0.6f, 0.5f);
    EXPECT_NEAR(sr[2].get<float>(), 1920.f, 0.5f);
    EXPECT_EQ(get(std::string(kPanel) + "Left Eye Button")["components"]["button"]["interactable"], true);
    EXPECT_EQ(get(std::string(kPanel) + "Right Eye Button")["components"]["button"]["interactable"], false);
    EXPECT_EQ(get(std::string(kPanel) + "Recenter Button")["components"]["button"]["interactable"], true);
    EXPECT_EQ(get(std::string(kPanel) + "Right Back Arrow")["active"], true);
    EXPECT_EQ(get(std::string(kPanel) + "Left Back Arrow")["active"], false);
    EXPECT_EQ(get("Canvas/Lerp Targets/Top Elements")["components"]["fadingGroup"]["interactable"], false);

    // Towards the open panel's side nothing happens; the other way closes it.
    call("LeftSwipe");
    step();
    EXPECT_EQ(manager()["sliding"], false);
    call("StartUsingSlider");
    call("StopUsingSlider");
    call("RightSwipe");
    EXPECT_EQ(manager()["sliding"], false) << "within 0.1 s of a slider's release";
    step(4);
    call("FingerHoldStart");
    call("ReturnToCenter");
    EXPECT_EQ(manager()["sliding"], false) << "a hold keeps the panel";
    call("FingerHoldStop");
    call("RightSwipe");
    EXPECT_EQ(manager()["sliding"], true);
    EXPECT_EQ(flags()["spoofEyeLooking"], true);
    step(16);
    m = manager();
    EXPECT_EQ(m["notCentered"], false);
    EXPECT_FLOAT_EQ(cameraX(), 0.f);
    EXPECT_EQ(get("Canvas/Lerp Targets")["components"]["rect"]["anchorMin"], json::array({0, 0}));
    EXPECT_EQ(get("Canvas/Gradient")["components"]["rect"]["anchorMax"], json::array({1, 1}));
    EXPECT_EQ(get(std::string(kPanel) + "Right Back Arrow")["active"], false);
    EXPECT_EQ(get(std::string(kPanel) + "Recenter Button")["components"]["button"]["interactable"], false);
    step();
    EXPECT_EQ(get(panel)["active"], false) << "out of the walks from the frame after it left";
    EXPECT_EQ(get("Canvas/Lerp Targets/Top Elements")["components"]["fadingGroup"]["interactable"], true);
}

// The recentre button shows only while a panel is open and is disabled while hidden. Closed and
// opened again by taps, it fades in drawn in its enabled colours from its first visible frame,
// not in the disabled ones it faded out with.
TEST_F(ControllerDriverTest, TheRecentreButtonFadesInEnabledWhenAPanelOpensAgain) {
    const std::string path = std::string(kPanel) + "Recenter Button";
    lv::GameObject* object = driver->world().find(path);
    ASSERT_NE(object, nullptr);
    const auto* button = object->getComponent<lv::Button>();
    const auto* image = object->getComponent<lv::Image>();
    ASSERT_TRUE(button && image);
    auto drawn = [&]() -> std::optional<lv::DrawItem> {
        for (const lv::DrawItem& d : lv::collectDrawList(driver->world()))
            if (d.graphic == image) return d;
        return std::nullopt;
    };
    EXPECT_FALSE(drawn()) << "faded out: not drawn";
    ok({{"op", "press"}, {"path", std::string(kPanel) + "Left Eye Button"}});
    step(40);
    ok({{"op", "press"}, {"path", path}});
    step(40);
    ASSERT_FALSE(drawn()) << "faded out again";
    ASSERT_EQ(get(path)["components"]["button"]["interactable"], false);

    ok({{"op", "press"}, {"path", std::string(kPanel) + "Left Eye Button"}});
    int shown = 0;
    for (int frame = 0; frame < 40; ++frame) {
        step();
        const auto item = drawn();
        if (!item) continue;
        ++shown;
        const lv::Color normal = button->colors.normal;
        EXPECT_FLOAT_EQ(item->color.r, image->color.r * normal.r) << "frame " << frame;
        EXPECT_FLOAT_EQ(item->color.a, image->color.a * normal.a * item->groupAlpha) << "frame " << frame;
    }
    EXPECT_GT(shown, 10);
    ASSERT_TRUE(drawn());
    EXPECT_FLOAT_EQ(drawn()->groupAlpha, 1.f);
}

TEST_F(ControllerDriverTest, RightEyePanelsSlidersMoveTheMusclesAndTheirAntagonists) {
    call("ToggleRightEyeSettings");
    step(20);
    EXPECT_NEAR(cameraX(), 0.25f, 1e-6f);
    json panel = state()["eyes"]["right"]["panel"];
    EXPECT_LE(
        get(panel["contractionSliders"]["MedialRectus"].get<std::string>())["components"]["rect"]["screenRect"][2].get<float>(),
        1920 * 0.4f + 0.5f);
    ok({{"op", "set"}, {"path", panel["strengthSliders"]["LateralRectus"]}, {"value", 0.5}});
    ok({{"op", "set"}, {"path", panel["contractionSliders"]["MedialRectus"]}, {"value", 0.8}});
    json e = state()["eyes"]["right"];
    EXPECT_FLOAT_EQ(e["contractions"]["MedialRectus"].get<float>(), 0.5f);
    EXPECT_FLOAT_EQ(e["contractions"]["LateralRectus"].get<float>(), -0.5f);
    EXPECT_FLOAT_EQ(
        get(panel["contractionSliders"]["LateralRectus"].get<std::string>())["components"]["slider"]["value"].get<float>(),
        -0.5f);
    // A panel out of view still carries the eye's values both ways.
    const std::string leftSlider = state()["eyes"]["left"]["panel"]["strengthSliders"]["SuperiorOblique"].get<std::string>();
    ASSERT_EQ(get(leftSlider)["activeInHierarchy"], false);
    ok({{"op", "set"}, {"path", leftSlider}, {"value", 0.25}});
    EXPECT_FLOAT_EQ(state()["eyes"]["left"]["strengths"]["SuperiorOblique"].get<float>(), 0.25f);
    // The left eye's lateral rectus is not touched.
    EXPECT_FLOAT_EQ(state()["eyes"]["left"]["strengths"]["LateralRectus"].get<float>(), 1.f);
    // ToggleLeftEyeSettings while revealed closes the panel.
    call("ToggleLeftEyeSettings");
    step(20);
    EXPECT_FLOAT_EQ(cameraX(), 0.f);
}

TEST_F(ControllerDriverTest, InterfaceOperationsAndTheStartUpTableAreReachable) {
    json log = ok({{"op", "log"}})["lines"];
    for (auto& l : log) EXPECT_NE(l["level"], "error") << l["text"];
    json m = manager();
    EXPECT_GT(m["joystickWidth"].get<int>(), 0);
    EXPECT_EQ(m["joystickWidth"], m["joystickHeight"]) << "a square area on this screen";
    EXPECT_EQ(get("Canvas/Muscle View Panel")["active"], false);
    EXPECT_EQ(get("Canvas/Muscle View Panel")["localScale"], json::array({2.5, 2.5, 1}));
    json pupil = get("Canvas/Pupil Settings")["localScale"];
    EXPECT_NEAR(pupil[0].get<float>(), 1.7f, 1e-6f);
    EXPECT_NEAR(pupil[1].get<float>(), 1.7f, 1e-6f);
    EXPECT_EQ(get("Canvas/Lerp Targets/Back Button")["active"], false);
    json bad = driver->handle(
        {{"op", "call"}, {"target", "GameManager"}, {"method", "OnTapStart"}, {"args", {"x"}}});
    EXPECT_EQ(bad["ok"], false);
}
