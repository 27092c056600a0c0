// Changing views and palsies on the real scene, driven as a user does: taps and drags through the
// automation driver. Any sequence of view requests ends in one consistent view; a palsy shows in
// the next frame and palsies act together; the camera comes back to its framing; the pupils keep
// the size their palsies give them.
#include "driver/driver.hpp"
#include "driver_fixture.hpp"
#include "engine/world.hpp"
#include "scene/scene.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using lv::driver::json;

namespace {

constexpr float kFrame = 1.f / 30;
constexpr const char* kButtons = "Canvas/Lerp Targets/Default Panel/Bottom Elements/Buttons/";
constexpr const char* kBack = "Canvas/Lerp Targets/Back Button";
constexpr const char* kLight = "Canvas/Pupil Settings/Tool Bar/Flashlight Toggle";
constexpr const char* kRightEyeButton = "Canvas/Lerp Targets/Default Panel/Right Eye Button";

class ViewChangesTest : public testing_support::DriverFixture {
  public:
    void SetUp() override { start(1920, 1080); }
    void start(int w, int h, float dpr = 1) {
        lv::driver::Options o;
        o.screenWidth = w;
        o.screenHeight = h;
        o.pixelRatio = dpr;
        driver.reset(); // the scene's singletons belong to one World at a time
        driver = lv::driver::Driver::create(o, &scene::buildScene);
        step();
    }
    void step(int frames = 1) { ok({{"op", "step"}, {"frames", frames}, {"dt", kFrame}}); }
    void settle(float seconds = 3) { step(int(seconds / kFrame) + 1); }
    // The controller's operations, or another target's.
    json call(const std::string& method, const json& args = json::array(),
              const std::string& target = "GameManager") {
        return DriverFixture::call(target, method, args);
    }
    void press(const std::string& path) { ok({{"op", "press"}, {"path", path}}); }
    void tap(float x, float y) {
        ok({{"op", "pointer"}, {"phase", "down"}, {"x", x}, {"y", y}});
        step();
        ok({{"op", "pointer"}, {"phase", "up"}, {"x", x}, {"y", y}});
        step();
    }
    json manager() { return get("Canvas")["components"]["GameManager"]; }
    bool active(const std::string& path) { return get(path)["activeInHierarchy"].get<bool>(); }
    float scaleX(const std::string& path) { return get(path)["localScale"][0].get<float>(); }
    std::string palsy(const std::string& eye, const std::string& nerve) {
        return state()["eyes"][eye]["panel"]["cranialNerveParent"].get<std::string>() + "/" + nerve;
    }
    std::string raiseEyelid(const std::string& eye) {
        const std::string parent = state()["eyes"][eye]["panel"]["cranialNerveParent"].get<std::string>();
        return parent.substr(0, parent.rfind('/')) + "/Raise Eyelid Toggle";
    }
    json rectOf(const std::string& path) { return get(path)["components"]["rect"]["screenRect"]; }
    // Scrolls the eye panel that holds `target` as a finger does, from a label of the panel
    // (not a control), until `target` lies inside the panel's viewport; then taps it.
    void pressInPanel(const std::string& target) {
        scrollIntoView(target);
        press(target);
    }
    void scrollIntoView(const std::string& target) {
        const std::string content = "/Scroll View/Viewport/Content";
        const std::string panel = target.substr(0, target.find(content));
        const json vp = rectOf(panel + "/Scroll View/Viewport");
        const float low = vp[1].get<float>() + 60, high = vp[3].get<float>() - 60;
        std::vector<std::string> labels;
        for (const char* m : {"MedialRectus", "LateralRectus", "SuperiorRectus", "InferiorRectus",
                              "SuperiorOblique", "InferiorOblique"})
            labels.push_back(panel + content + "/Muscles/" + m + "/Name");
        labels.push_back(panel + content + "/Palsies/Palsies Heading");
        labels.push_back(panel + content + "/Pupil Reflexes/Pupil Reflexes Heading");
        for (int tries = 0; tries < 8; ++tries) {
            const json t = rectOf(target);
            const float ty = (t[1].get<float>() + t[3].get<float>()) / 2;
            if (insideViewport(t, vp)) break;
            const float dy = std::clamp((low + high) / 2 - ty, -400.f, 400.f);
            for (const std::string& label : labels) {
                const json r = rectOf(label);
                const float cx = r[0].get<float>() + 20, cy = (r[1].get<float>() + r[3].get<float>()) / 2;
                if (cy < low || cy > high || cy + dy < low || cy + dy > high) continue;
                ok({{"op", "drag"}, {"from", {cx, cy}}, {"to", {cx, cy + dy}}, {"frames", 10}});
                step(20);
                break;
            }
        }
        const json t = rectOf(target);
        ASSERT_TRUE(insideViewport(t, vp)) << target << " not scrolled into view: " << t.dump();
    }
    // The whole of `r` shows in the viewport `vp` (a control at the top of the list may lie near
    // the viewport's edge: the list scrolls no further than its start).
    static bool insideViewport(const json& r, const json& vp) {
        return r[1].get<float>() >= vp[1].get<float>() && r[3].get<float>() <= vp[3].get<float>();
    }
    static float yaw(const json& eye) { return eye["euler"][1].get<float>(); }
    static float signedDeg(float a) { return a > 180 ? a - 360 : a; }

};

// Everything that must agree with the view that is up, once every routine has run out.
void expectOneView(ViewChangesTest& t, json s, const std::string& label) {
    SCOPED_TRACE(label);
    const std::string mode = s["mode"].get<std::string>();
    EXPECT_EQ(s["animating"], false);
    const json gm = t.manager();
    EXPECT_EQ(gm["changingView"], false);
    const bool regular = mode == "Regular", muscles = mode == "MuscleView", pupils = mode == "Pupils";
    const bool expanded = gm["guiExpanded"].get<bool>();

    EXPECT_EQ(t.active("Head Root/Regular Eyes"), !muscles);
    EXPECT_EQ(t.active("Head Root/Muscle View Models"), muscles);
    EXPECT_EQ(t.active("Canvas/Muscle View Panel"), muscles);
    EXPECT_NEAR(t.scaleX("Canvas/Pupil Settings"), pupils ? 1 : 1.7f, 1e-4f);
    EXPECT_EQ(t.active("Canvas/Lerp Targets/Default Panel"), !pupils);
    // Blown up, the regular panel is faded out: no corner of its buttons shows.
    const json panel = t.get("Canvas/Lerp Targets/Default Panel")["components"]["fadingGroup"];
    EXPECT_NEAR(panel["alpha"].get<float>(), expanded ? 0 : 1, 1e-5f);
    if (!regular) {
        EXPECT_TRUE(expanded);
    }
    EXPECT_NEAR(t.scaleX("Canvas/Lerp Targets"), expanded ? 1.7f : 1, 1e-4f);
    // A presentation is the expanded regular view with its own bar in place of the back button.
    const bool presenting = gm["presenting"].get<bool>();
    if (presenting) {
        EXPECT_TRUE(regular && expanded);
    }
    EXPECT_EQ(t.active(kBack), expanded && !presenting);
    EXPECT_EQ(t.active("Canvas/Presentation/Presentation Bar"), presenting);
    EXPECT_NEAR(t.get("Canvas/Gradient")["localScale"][1].get<float>(), regular ? 1 : 2.4f, 1e-4f);
    const float skin = t.get("Head Root/Head")["components"]["renderer"]["materials"][0]["color"][3].get<float>();
    EXPECT_NEAR(skin, muscles ? 0 : 1, 1e-4f);
    EXPECT_EQ(s["eyes"]["right"]["disableBlinking"], !regular);
    if (!pupils) {
        EXPECT_TRUE(s["tool"].is_null()) << "a tool exists only in the pupil view";
        EXPECT_EQ(t.ok({{"op", "find"}, {"name", "Flashlight"}})["paths"].size(), 0u);
    }

    const json cam = s["camera"];
    if (!muscles) {
        EXPECT_NEAR(cam["zoom"].get<float>(), gm["regularZoom"].get<float>() / (presenting ? 2.2f : 1), 1e-4f);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(ViewChangesTest::signedDeg(cam["pivotEuler"][i].get<float>()), 0, 1e-3f);
    } else {
        EXPECT_NEAR(cam["zoomMin"].get<float>(), 3, 1e-4f);
    }
    if (!regular || expanded) {
        EXPECT_EQ(gm["notCentered"], false) << "no side panel beside a mode view";
    }

    // Only the view's own light group is lit.
    const std::string group = muscles ? "Muscle View" : pupils ? "Pupils" : "Default";
    for (auto& [name, lights] : s["lights"].items())
        for (auto& l : lights)
            if (name == group)
                EXPECT_GT(l.get<float>(), 0) << name;
            else
                EXPECT_EQ(l.get<float>(), 0) << name;
}

} // namespace

// ---- Every sequence of requests ends in one view ----------------------------------------------

// Two requests of the bound controls, the second 0, 1, 8 or 40 frames after the first (within the
// first's view change, at its end, or after it). Each pair starts from the regular view, and from
// the muscle and the pupil view for the requests that those views offer.
TEST_F(ViewChangesTest, EveryPairOfRequestsEndsInOneView) {
    const std::vector<std::string> requests = {"ChangeToMuscleView",    "ChangeToFlashlightMode",
                                               "ShowGUI",               "HideGUI",
                                               "ToggleFlashlight",      "ToggleRightEyeSettings",
                                               "ToggleLeftEyeSettings", "RecenterCamera",
                                               "EnterPresentation",     "LeavePresentation"};
    int cases = 0;
    for (const char* from : {"", "ChangeToMuscleView", "ChangeToFlashlightMode"})
        for (const std::string& first : requests)
            for (const std::string& second : requests)
                for (int gap : {0, 1, 8, 40}) {
                    start(1920, 1080);
                    if (*from) {
                        call(from);
                        settle();
                    }
                    call(first);
                    if (gap) step(gap);
                    call(second);
                    settle();
                    expectOneView(*this, state(),
                                  std::string(*from ? from : "Regular") + " / " + first + " then " + second +
                                      " " + std::to_string(gap) + " frames later");
                    ++cases;
                    if (HasFailure()) return;
                }
    EXPECT_EQ(cases, 3 * 10 * 10 * 4);
}

// The light's control, tapped just after Back, leaves no light behind.
TEST_F(ViewChangesTest, LightTappedJustAfterBackLeavesNoLight) {
    press(std::string(kButtons) + "Pupil View Button");
    settle();
    ASSERT_EQ(state()["mode"], "Pupils");
    press(kBack);
    press(kLight);
    ASSERT_EQ(state()["mode"], "Pupils") << "still on the way out";
    settle();
    json s = state();
    EXPECT_EQ(s["mode"], "Regular");
    expectOneView(*this, s, "after Back and Light");
    // Nor does the muscle view get one.
    press(std::string(kButtons) + "Muscle View Button");
    settle();
    expectOneView(*this, state(), "muscle view after");
}

// A tap on "Muscles" that slides sideways as far as a swipe is the button's tap only: the side
// panel stays shut and the camera comes back where it was.
TEST_F(ViewChangesTest, ATapThatSlidesOnAControlIsNoSwipe) {
    start(1170, 2532, 3); // a phone held upright, 3 pixels to a layout unit
    const json before = state()["camera"];
    const json rect = get(std::string(kButtons) + "Muscle View Button")["components"]["rect"]["screenRect"];
    const float x0 = rect[0].get<float>() + 20, y = (rect[1].get<float>() + rect[3].get<float>()) / 2;
    const float slide = 150; // past the swipe's 108 pixels here, still on the 216-pixel button
    ASSERT_LT(x0 + slide, rect[2].get<float>());
    ok({{"op", "drag"}, {"from", {x0, y}}, {"to", {x0 + slide, y}}, {"frames", 4}});
    settle();
    json s = state();
    EXPECT_EQ(s["mode"], "MuscleView");
    EXPECT_EQ(manager()["notCentered"], false);
    expectOneView(*this, s, "muscle view");
    press(kBack);
    settle();
    s = state();
    expectOneView(*this, s, "back");
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(s["camera"]["position"][i].get<float>(), before["position"][i].get<float>(), 1e-4f);

    // In the regular view as well: a slide along "Reset" resets, and opens no panel.
    const json reset = get(std::string(kButtons) + "Reset Button")["components"]["rect"]["screenRect"];
    const float rx = reset[0].get<float>() + 20, ry = (reset[1].get<float>() + reset[3].get<float>()) / 2;
    ok({{"op", "drag"}, {"from", {rx, ry}}, {"to", {rx + slide, ry}}, {"frames", 4}});
    settle(1);
    EXPECT_EQ(state()["toast"]["text"], "Eyes reset");
    EXPECT_EQ(manager()["notCentered"], false);

    // The same slide over the face (on no control) is a swipe and opens a panel.
    ok({{"op", "drag"}, {"from", {400, 1600}}, {"to", {400 + slide, 1600}}, {"frames", 4}});
    settle(1);
    EXPECT_EQ(manager()["notCentered"], true);
}

// ---- Framing --------------------------------------------------------------------------------

// On a screen narrower than 3:2 the camera starts one unit further back; the muscle and the pupil
// view leave from there without a jump and bring the camera back to it.
TEST_F(ViewChangesTest, TheViewsKeepTheNarrowScreensFraming) {
    start(1170, 2532);
    const json before = state()["camera"];
    ASSERT_NEAR(before["zoom"].get<float>(), 11, 1e-4f);
    for (const char* button : {"Muscle View Button", "Pupil View Button"}) {
        SCOPED_TRACE(button);
        press(std::string(kButtons) + button);
        float last = state()["camera"]["zoom"].get<float>();
        EXPECT_GT(last, 11 - 0.5f) << "no jump at the start";
        for (int i = 0; i < 40; ++i) {
            step();
            const float z = state()["camera"]["zoom"].get<float>();
            EXPECT_LT(std::abs(z - last), 0.5f) << "frame " << i;
            last = z;
        }
        press(kBack);
        for (int i = 0; i < 40; ++i) {
            step();
            const float z = state()["camera"]["zoom"].get<float>();
            EXPECT_LT(std::abs(z - last), 0.5f) << "frame " << i << " on the way back";
            last = z;
        }
        settle();
        const json after = state()["camera"];
        // Back at the start-up zoom, the regular view's pinch range open again towards the eyes.
        EXPECT_NEAR(after["zoom"].get<float>(), 11, 1e-4f);
        EXPECT_NEAR(after["zoomMin"].get<float>(), 11 / 2.5f, 1e-4f);
        EXPECT_NEAR(after["zoomMax"].get<float>(), 11, 1e-4f);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(after["position"][i].get<float>(), before["position"][i].get<float>(), 1e-4f);
            EXPECT_NEAR(signedDeg(after["pivotEuler"][i].get<float>()), signedDeg(before["pivotEuler"][i].get<float>()), 1e-3f);
        }
    }
}

// Turned on its side, the device's new screen is measured at the next frame: the joystick's
// corners still point the eyes at the screen's corners.
TEST_F(ViewChangesTest, TheJoystickIsMeasuredAgainAfterTheScreenTurns) {
    start(1170, 2532);
    ok({{"op", "screen"}, {"width", 2532}, {"height", 1170}});
    step();
    press(std::string(kButtons) + "Muscle View Button");
    settle();
    const json area = get("Canvas/Muscle View Panel/Joystick")["components"]["rect"]["screenRect"];
    const json gm = manager();
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(gm["joystickMin"][i].get<float>(), area[i].get<float>(), 1);
        EXPECT_NEAR(gm["joystickMax"][i].get<float>(), area[i + 2].get<float>(), 1);
    }
    const json knob = get("Canvas/Muscle View Panel/Joystick/Joystick Control")["components"]["rect"]["screenRect"];
    const float kx = (knob[0].get<float>() + knob[2].get<float>()) / 2;
    const float ky = (knob[1].get<float>() + knob[3].get<float>()) / 2;
    ok({{"op", "drag"}, {"from", {kx, ky}}, {"to", {area[2].get<float>() + 50, area[3].get<float>() + 50}}, {"frames", 5}});
    // The drag has lifted; the target stays where the knob was let go.
    const json target = state()["flags"]["eyeSpoofPosition"];
    EXPECT_NEAR(target[0].get<float>(), 2532, 4);
    EXPECT_NEAR(target[1].get<float>(), 1170, 4);
}

// ---- Palsies -------------------------------------------------------------------------------

// A palsy switched on or off on the open panel, and the reset, turn the eyes in the frame of the
// tap, with no touch on the face.
TEST_F(ViewChangesTest, APalsyShowsInTheFrameOfItsTap) {
    press(kRightEyeButton);
    settle(1);
    scrollIntoView(palsy("right", "CNVI"));
    tap(1400, 540); // the gaze goes to the finger, on the face beside the open panel
    settle(0.5f);
    ASSERT_EQ(state()["flags"]["spoofEyeLooking"], false);
    const float straight = signedDeg(yaw(state()["eyes"]["right"]));
    const float leftStraight = signedDeg(yaw(state()["eyes"]["left"]));

    press(palsy("right", "CNVI"));
    json s = state();
    EXPECT_GT(std::abs(signedDeg(yaw(s["eyes"]["right"])) - straight), 20) << "turned in";
    EXPECT_NEAR(signedDeg(yaw(s["eyes"]["left"])), leftStraight, 0.5f) << "the other eye stays";
    press(palsy("right", "CNVI"));
    EXPECT_NEAR(signedDeg(yaw(state()["eyes"]["right"])), straight, 0.5f) << "back at once";

    // The reset, with the palsy on and the gaze on a finger at the middle of the screen, where
    // the reset turns the eyes.
    press(palsy("right", "CNVI"));
    press(kRightEyeButton);
    settle(1);
    tap(960, 540);
    settle(0.5f);
    const float centre = signedDeg(yaw(state()["eyes"]["left"]));
    ASSERT_GT(std::abs(signedDeg(yaw(state()["eyes"]["right"])) + centre), 20) << "deviated";
    press(std::string(kButtons) + "Reset Button");
    EXPECT_NEAR(signedDeg(yaw(state()["eyes"]["right"])), -centre, 0.5f) << "both eyes straight again";
}

// Palsies switched on and off by taps in any order: strengths, lid, pupil and the raise-eyelid
// switch follow the palsies that are on.
TEST_F(ViewChangesTest, PalsiesSwitchedByTapsActTogether) {
    press(kRightEyeButton);
    settle(1);
    pressInPanel(palsy("right", "CNIIIFullNoPup"));
    pressInPanel(palsy("right", "CNIIIPartialPup"));
    pressInPanel(raiseEyelid("right"));
    EXPECT_EQ(state()["eyes"]["right"]["forceEyelidOpen"], true);
    pressInPanel(raiseEyelid("right"));
    pressInPanel(palsy("right", "CNIIIFullNoPup"));
    step(2);
    json eye = state()["eyes"]["right"];
    for (const char* m : {"MedialRectus", "SuperiorRectus", "InferiorRectus", "InferiorOblique"})
        EXPECT_NEAR(eye["strengths"][m].get<float>(), 0.3f, 1e-5f) << m;
    EXPECT_NEAR(eye["strengths"]["Levator"].get<float>(), 0.7f, 1e-5f);
    // The lid is as open as the partial palsy's levator lets it be, not shut as the complete one's.
    EXPECT_NEAR(eye["contractions"]["Levator"].get<float>(), -0.7f, 1e-4f);
    const float partialLid = eye["lidAngle"].get<float>();
    EXPECT_NEAR(eye["pupil"].get<float>(), 80, 1e-4f);
    EXPECT_TRUE(active(raiseEyelid("right")));

    pressInPanel(raiseEyelid("right"));
    EXPECT_EQ(state()["eyes"]["right"]["forceEyelidOpen"], true);
    pressInPanel(palsy("right", "CNIIIPartialPup"));
    step(2);
    eye = state()["eyes"]["right"];
    EXPECT_EQ(eye["forceEyelidOpen"], false);
    EXPECT_FALSE(active(raiseEyelid("right")));
    EXPECT_EQ(get(raiseEyelid("right"))["components"]["toggle"]["isOn"], false) << "off while hidden";
    EXPECT_NEAR(eye["pupil"].get<float>(), 40, 1e-4f);
    EXPECT_NEAR(eye["contractions"]["Levator"].get<float>(), -1, 1e-4f);
    EXPECT_LT(eye["lidAngle"].get<float>(), partialLid - 5) << "the lid lifts";

    // The next oculomotor palsy droops the lid: the switch did not stay on behind it.
    pressInPanel(palsy("right", "CNIIIFullNoPup"));
    step(2);
    EXPECT_NEAR(state()["eyes"]["right"]["contractions"]["Levator"].get<float>(), 0, 1e-4f);
    EXPECT_GT(state()["eyes"]["right"]["lidAngle"].get<float>(), partialLid + 5) << "the lid drops";
    EXPECT_EQ(state()["eyes"]["right"]["forceEyelidOpen"], false);
}

// The pupil view and back: each eye ends with the pupil its palsies give it, a pupil-involving
// oculomotor palsy keeping its wide pupil on both ways.
TEST_F(ViewChangesTest, LeavingThePupilViewRestoresEachEyesPalsyPupil) {
    press(kRightEyeButton);
    settle(1);
    pressInPanel(palsy("right", "CNIIIFullPup"));
    press(kRightEyeButton);
    settle(1);
    ASSERT_NEAR(state()["eyes"]["right"]["pupil"].get<float>(), 80, 1e-4f);
    press(std::string(kButtons) + "Pupil View Button");
    for (int i = 0; i < 40; ++i) {
        step();
        EXPECT_NEAR(state()["eyes"]["right"]["pupil"].get<float>(), 80, 1e-4f) << "frame " << i;
    }
    press(kBack);
    settle();
    json s = state();
    EXPECT_NEAR(s["eyes"]["right"]["pupil"].get<float>(), 80, 1e-4f);
    EXPECT_NEAR(s["eyes"]["left"]["pupil"].get<float>(), 40, 1e-4f);
    expectOneView(*this, s, "back from the pupils");
}

// ---- Looks ---------------------------------------------------------------------------------

// The blink button's icon dims while blinking is off; its plate stays as its neighbours' plates.
TEST_F(ViewChangesTest, TheBlinkButtonDimsItsIcon) {
    const std::string blink = std::string(kButtons) + "Blink Button";
    auto colour = [&](const std::string& path) { return get(path)["components"]["image"]["color"]; };
    const json plate = colour(blink), icon = colour(blink + "/Blink");
    EXPECT_EQ(plate, colour(std::string(kButtons) + "Reset Button"));
    EXPECT_EQ(icon, colour(std::string(kButtons) + "Reset Button/Icon"));
    press(blink);
    EXPECT_EQ(state()["eyes"]["right"]["disableBlinking"], true);
    EXPECT_EQ(colour(blink), plate);
    EXPECT_LT(colour(blink + "/Blink")[3].get<float>(), 0.5f * icon[3].get<float>());
    press(blink);
    EXPECT_EQ(colour(blink + "/Blink"), icon);
}
