// The views through the automation commands on the real scene: the timelines of the view
// requests, the pupil view's tool, the joystick under a real finger, the muscle models following
// the contractions, the version check and the download link.
#include "driver/driver.hpp"
#include "driver_fixture.hpp"
#include "engine/world.hpp"
#include "scene/scene.hpp"

#include <gtest/gtest.h>

#include <cmath>

using lv::driver::json;

namespace {

// Quarters add up without rounding in a float, so four frames land on exactly 1 s and two on
// exactly 0.5 s. With a step such as 0.1 the midpoint checks of the timelines could fall on either
// side of the boundary.
constexpr float kDt = 0.25f; // exact in binary: the fractions of the timelines are exact too
constexpr const char* kBackButton = "Canvas/Lerp Targets/Back Button";
constexpr const char* kKnob = "Canvas/Muscle View Panel/Joystick/Joystick Control";

// Fixture for tests that follow the views frame by frame. A test sends a request, looks at what it
// did at once, then calls step and reads the new state. Times in the tests are therefore frame
// counts multiplied by the dt handed to step.
class ViewsDriverTest : public testing_support::DriverFixture {
  protected:
    void SetUp() override { start({}); }
    // Builds a new driver and runs one frame, so a test begins with a scene that has already been
    // updated once. The builder parameter lets a test change the scene before that first frame; o
    // sets things such as the platform.
    void start(lv::driver::Options o, lv::driver::SceneBuilder builder = &scene::buildScene) {
        driver = lv::driver::Driver::create(o, builder);
        ok({{"op", "step"}});
    }
    // The controller's operations, or another target's.
    json call(const std::string& method, const json& args = json::array(),
              const std::string& target = "GameManager") {
        return DriverFixture::call(target, method, args);
    }
    // dt is the length of one frame, not of the whole call: step(7) advances 7 x 0.25 = 1.75 s,
    // and step(2, 1.f / 30) about 0.067 s.
    void step(int frames = 1, float dt = kDt) { ok({{"op", "step"}, {"frames", frames}, {"dt", dt}}); }
    void pointer(const char* phase, float x, float y) {
        ok({{"op", "pointer"}, {"phase", phase}, {"x", x}, {"y", y}});
    }
    // Reads the object's own switch, not whether it shows: a child keeps true here while its
    // parent is off. The version check's expectations for Blocker depend on this.
    bool active(const std::string& path) { return get(path)["active"].get<bool>(); }
    float scaleY(const std::string& path) { return get(path)["localScale"][1].get<float>(); }
    float scaleX(const std::string& path) { return get(path)["localScale"][0].get<float>(); }
    json headMaterial() { return get("Head Root/Head")["components"]["renderer"]["materials"][0]; }
    json camera() { return state()["camera"]; }
    std::pair<float, float> centreOf(const std::string& path) {
        json r = get(path)["components"]["rect"]["screenRect"];
        return {(r[0].get<float>() + r[2].get<float>()) / 2, (r[1].get<float>() + r[3].get<float>()) / 2};
    }
    // Reading also empties the log, so a call returns the errors logged since the previous read.
    // Tests call it once and drop the result to discard what starting the scene has logged.
    std::vector<std::string> errorLines() {
        std::vector<std::string> out;
        const json lines = ok({{"op", "log"}, {"clear", true}})["lines"];
        for (auto& l : lines)
            if (l["level"] == "error") out.push_back(l["text"].get<std::string>());
        return out;
    }
    static void expectVec(const json& v, std::initializer_list<float> want, float tol = 1e-3f) {
        // The size is asserted first so that the loop below stays inside v. A failed ASSERT leaves
        // this helper alone; the test that called it goes on.
        ASSERT_EQ(v.size(), want.size()) << v.dump();
        size_t i = 0;
        for (float w : want) EXPECT_NEAR(v[i++].get<float>(), w, tol) << v.dump();
    }
    // Brings the muscle view up completely. Six frames of 0.25 s take the transition to its end,
    // as the timeline test shows; the seventh is the first in which the camera glides, so the zoom
    // is already below 6.5 on return.
    void enterMuscleView() {
        call("ChangeToMuscleView");
        step(7);
        ASSERT_EQ(state()["mode"], "MuscleView");
        ASSERT_EQ(state()["animating"], false);
    }
};

} // namespace

TEST_F(ViewsDriverTest, EnteringTheMuscleViewFollowsItsTimeline) {
    call("ChangeToMuscleView");
    // At once: the simulated target at the centre, the bottom bar inert; the mode waits for the
    // end of the frame.
    json s = state();
    EXPECT_EQ(s["mode"], "Regular");
    EXPECT_EQ(s["animating"], false);
    EXPECT_EQ(s["flags"]["spoofEyeLooking"], true);
    // Half of the 1920 x 1080 screen in both directions.
    expectVec(s["flags"]["eyeSpoofPosition"], {960, 540});
    EXPECT_EQ(
        get("Canvas/Lerp Targets/Default Panel/Bottom Elements")["components"]["fadingGroup"]["interactable"],
        false);

    // Expected state after one frame. The two zoom limits are listed separately because they are
    // equal while the transition drives the camera and differ once pinching is possible; skin is
    // the name of the head's material and skinAlpha its opacity.
    struct Row {
        const char* mode;
        bool animating;
        float gradientY;
        bool regularEyes;
        const char* skin;
        float skinAlpha;
        float zoomMin, zoomMax;
        float pivotYaw;
        float interfaceScale;
        bool musclePanel;
        float musclePanelScale;
        bool back;
    };
    // Each row is the state after one more frame of 0.25 s. The transition's clock starts at the
    // end of the first frame (t = 0 there); the interface animation's at the request.
    const Row rows[] = {
        {"MuscleView", true, 1.0f, true, "Opaque Skin", 1, 10, 10, 0, 1.35f, false, 2.5f, false},
        {"MuscleView", true, 1.7f, true, "Opaque Skin", 1, 9.125f, 9.125f, 6.25f, 1.7f, false, 2.5f, false},
        // t exactly 0.5: neither the gradient nor the skin changes, no swap yet.
        {"MuscleView", true, 1.7f, true, "Opaque Skin", 1, 8.25f, 8.25f, 12.5f, 1.7f, true, 2.5f, false},
        // Past the midpoint: models swapped, transparent skin fading; the interface animation
        // writes the muscle panel's scale after the transition.
        {"MuscleView", true, 2.4f, false, "Transparent Skin", 0.5f, 7.375f, 7.375f, 18.75f, 1.7f, true, 1.75f,
         false},
        {"MuscleView", true, 2.4f, false, "Transparent Skin", 0, 6.5f, 6.5f, 25, 1.7f, true, 1, false},
        {"MuscleView", false, 2.4f, false, "Transparent Skin", 0, 3, 10, 25, 1.7f, true, 1, true},
    };
    // With t as the transition's clock, the zoom is 10 - 3.5t and the yaw 25t: the fourth frame
    // has t = 0.75, giving 7.375 and 18.75. The skin's alpha is 2(1 - t) past the midpoint, so 0.5
    // there. The interface scale runs on its own clock, a frame ahead, from 1 to 1.7 in 0.5 s:
    // 1.35 after the first frame, 1.7 after the second.
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(testing::Message() << "after frame " << i + 1);
        const Row& r = rows[i];
        step();
        s = state();
        EXPECT_EQ(s["mode"], r.mode);
        EXPECT_EQ(s["animating"], r.animating);
        EXPECT_NEAR(scaleY("Canvas/Gradient"), r.gradientY, 1e-4f);
        // The gradient stretches in height alone; its width stays at 2.4 through the whole
        // transition.
        EXPECT_NEAR(scaleX("Canvas/Gradient"), 2.4f, 1e-4f);
        EXPECT_EQ(active("Head Root/Regular Eyes"), r.regularEyes);
        // The two sets of eyes swap within one frame: there is no frame with both or with neither.
        EXPECT_EQ(active("Head Root/Muscle View Models"), !r.regularEyes);
        json m = headMaterial();
        EXPECT_EQ(m["name"], r.skin);
        EXPECT_NEAR(m["color"][3].get<float>(), r.skinAlpha, 1e-4f);
        EXPECT_NEAR(s["camera"]["zoomMin"].get<float>(), r.zoomMin, 1e-3f);
        EXPECT_NEAR(s["camera"]["zoomMax"].get<float>(), r.zoomMax, 1e-3f);
        // Held at one value while the range is closed; opening it leaves the zoom where it was.
        EXPECT_NEAR(s["camera"]["zoom"].get<float>(), r.zoomMin == r.zoomMax ? r.zoomMin : 6.5f, 1e-3f);
        EXPECT_NEAR(s["camera"]["pivotEuler"][1].get<float>(), r.pivotYaw, 1e-3f);
        EXPECT_NEAR(scaleX("Canvas/Lerp Targets"), r.interfaceScale, 1e-4f);
        EXPECT_EQ(active("Canvas/Muscle View Panel"), r.musclePanel);
        // While the panel is off its scale is not compared, so the 2.5 in the first two rows is
        // not tested.
        if (r.musclePanel) EXPECT_NEAR(scaleX("Canvas/Muscle View Panel"), r.musclePanelScale, 1e-4f);
        EXPECT_EQ(active(kBackButton), r.back);
    }
    // The second step's switches.
    s = state();
    // The request had turned the simulated gaze target on; the finished transition releases it
    // again.
    EXPECT_EQ(s["flags"]["spoofEyeLooking"], false);
    EXPECT_EQ(s["eyes"]["right"]["disableBlinking"], true);
    EXPECT_EQ(s["eyes"]["left"]["disableBlinking"], true);
    // Angles are reported from 0 to 360, so 355 is a tilt of -5 degrees.
    expectVec(s["camera"]["pivotEuler"], {355, 25, 0});
    EXPECT_FALSE(active("Head Root/Reflection Dots"));
    json panel = get("Canvas/Lerp Targets/Default Panel")["components"]["fadingGroup"];
    EXPECT_EQ(panel["interactable"], false);
    EXPECT_EQ(panel["blocksRaycasts"], false);
    json knob = get(kKnob)["components"]["rect"];
    // Equal minimum and maximum anchors pin the knob to a point, here the middle of the joystick,
    // which matches the gaze target at the middle of the screen.
    expectVec(knob["anchorMin"], {0.5f, 0.5f});
    expectVec(knob["anchorMax"], {0.5f, 0.5f});
}

TEST_F(ViewsDriverTest, TheMuscleViewGlidesInTowardsTheEyesUntilATouchHoldsIt) {
    enterMuscleView();
    float previous = camera()["zoom"].get<float>();
    ASSERT_LT(previous, 6.5f) << "the glide starts once the range is open";
    for (int i = 0; i < 4; ++i) { // one second
        step(1, 1.f / 4);
        const float z = camera()["zoom"].get<float>();
        EXPECT_LT(z, previous) << "gliding in";
        previous = z;
    }
    // After a second the camera is still short of its goal of 4, so the glide is gradual and not a
    // jump.
    EXPECT_GT(previous, 4.f);
    step(40); // ten seconds: settled on its goal, inside the open range
    json c = camera();
    // The goal lies above the lower limit of 3, so it is the glide that ends here and not the
    // limit that stops it.
    EXPECT_NEAR(c["zoom"].get<float>(), 4, 1e-3f);
    EXPECT_NEAR(c["zoomMin"].get<float>(), 3, 1e-4f);

    // A second visit glides again; a touch over empty space holds the camera where it is.
    call("ShowGUI");
    // Three seconds, enough for both the transition and the interface animation to run out.
    step(12);
    ASSERT_EQ(state()["mode"], "Regular");
    EXPECT_NEAR(camera()["zoom"].get<float>(), 10, 1e-4f);
    enterMuscleView();
    step(1, 1.f / 4);
    // Down and up get a short frame each, so the touch begins and ends in different frames while
    // the glide has little time to move on.
    pointer("down", 400, 700);
    step(1, 1.f / 30);
    pointer("up", 400, 700);
    step(1, 1.f / 30);
    const float held = camera()["zoom"].get<float>();
    // Shows that the glide had begun before the touch. Without this, a camera that had not moved
    // at all would pass the check that follows.
    EXPECT_LT(held, 6.5f);
    // Two seconds, in which an unstopped glide would move far beyond the tolerance.
    step(8);
    EXPECT_NEAR(camera()["zoom"].get<float>(), held, 1e-4f) << "held after the touch";
}

TEST_F(ViewsDriverTest, LeavingTheMuscleViewRestoresTheRegularCameraAndZoom) {
    enterMuscleView();
    // Orbit a little with a real swipe over empty space, so that there is a way back.
    pointer("down", 400, 700);
    step(1, 1.f / 30);
    for (int i = 0; i < 5; ++i) {
        // The last move ends at (300, 750), the point where the finger lifts, so the release adds
        // no movement of its own.
        pointer("move", 400 - 20.f * (i + 1), 700 + 10.f * (i + 1));
        step(1, 1.f / 30);
    }
    pointer("up", 300, 750);
    step(1, 1.f / 30);
    json pivot = camera()["pivotEuler"];
    // Entering leaves the yaw at 25. A different value proves that the swipe turned the camera, so
    // the return has an orbit to undo and not just the view's own angle.
    ASSERT_GT(std::abs(pivot[1].get<float>() - 25), 0.1f) << pivot.dump();
    const json animator = get("Camera Pivot/Main Camera")["components"]["animator"]["bools"];
    EXPECT_EQ(animator["Stopped"], true) << "a touch in the muscle view stops the zoom animation";

    call("ShowGUI");
    // These three are checked before a frame has run: the request itself hides the view's controls
    // and turns the simulated gaze on.
    EXPECT_FALSE(active(kBackButton));
    EXPECT_FALSE(active("Canvas/Muscle View Panel"));
    EXPECT_EQ(state()["flags"]["spoofEyeLooking"], true);
    // The mode stays until the transition has run: it starts at the end of the first frame.
    step(5);
    EXPECT_EQ(state()["mode"], "MuscleView");
    EXPECT_EQ(state()["animating"], true);
    step();
    json s = state();
    EXPECT_EQ(s["mode"], "Regular");
    EXPECT_EQ(s["animating"], false);
    expectVec(s["camera"]["pivotEuler"], {0, 0, 0});
    // The camera's own turn of 180 degrees is separate from its pivot's, so both are checked: a
    // pivot at zero would not reveal a camera left askew.
    expectVec(get("Camera Pivot/Main Camera")["euler"], {0, 180, 0});
    // Back at the zoom the regular view was left with, its pinch range open again towards the eyes.
    EXPECT_NEAR(s["camera"]["zoomMin"].get<float>(), 10 / 2.5f, 1e-4f);
    EXPECT_NEAR(s["camera"]["zoomMax"].get<float>(), 10, 1e-4f);
    EXPECT_NEAR(s["camera"]["zoom"].get<float>(), 10, 1e-4f);
    EXPECT_EQ(headMaterial()["name"], "Opaque Skin");
    EXPECT_NEAR(headMaterial()["color"][3].get<float>(), 1, 1e-5f);
    EXPECT_TRUE(active("Head Root/Regular Eyes"));
    EXPECT_FALSE(active("Head Root/Muscle View Models"));
    EXPECT_TRUE(active("Head Root/Reflection Dots"));
    EXPECT_NEAR(scaleY("Canvas/Gradient"), 1, 1e-5f);
    EXPECT_EQ(s["eyes"]["right"]["disableBlinking"], false);
    EXPECT_EQ(get("Canvas/Lerp Targets/Default Panel")["components"]["fadingGroup"]["interactable"], true);
    // The interface animation ends with the regular interface back at 1 and the gaze spoofed.
    EXPECT_NEAR(scaleX("Canvas/Lerp Targets"), 1, 1e-5f);
    EXPECT_EQ(s["flags"]["spoofEyeLooking"], true);
    EXPECT_EQ(
        get("Canvas/Lerp Targets/Default Panel/Bottom Elements")["components"]["fadingGroup"]["interactable"],
        true);
}

TEST_F(ViewsDriverTest, ThePupilViewHoldsAFlashlightThatTheToggleAndLeavingRemove) {
    ok({{"op", "press"},
        {"path", "Canvas/Lerp Targets/Default Panel/Bottom Elements/Buttons/Pupil View Button"}});
    json s = state();
    // The mode has changed by the time the press returns, unlike the muscle view's, which still
    // reads Regular right after its request.
    EXPECT_EQ(s["mode"], "Pupils");
    EXPECT_EQ(s["animating"], true);
    ASSERT_FALSE(s["tool"].is_null());
    EXPECT_EQ(s["tool"]["name"], "Flashlight");
    EXPECT_EQ(get("Camera Pivot/Main Camera/Flashlight")["name"], "Flashlight");
    EXPECT_FALSE(active("Canvas/Lerp Targets/Default Panel"));
    EXPECT_EQ(s["eyes"]["right"]["disableBlinking"], true);

    // The view change and the interface animation end at different times. After five frames the
    // first is done, but the back button waits for the second, which needs the sixth.
    step(5);
    s = state();
    EXPECT_EQ(s["animating"], false);
    EXPECT_FALSE(active(kBackButton)) << "the pupil panel is still shrinking";
    step();
    s = state();
    // Both pupils widen from the regular view's 40 to 80, the size they keep until the view is
    // left.
    EXPECT_NEAR(s["eyes"]["right"]["pupil"].get<float>(), 80, 1e-4f);
    EXPECT_NEAR(s["eyes"]["left"]["pupil"].get<float>(), 80, 1e-4f);
    EXPECT_NEAR(scaleY("Canvas/Gradient"), 2.4f, 1e-5f);
    EXPECT_NEAR(scaleX("Canvas/Pupil Settings"), 1, 1e-5f);
    EXPECT_TRUE(active(kBackButton));

    // The tool bar's toggle removes the light and brings it back at its starting place.
    const json start = state()["tool"]["localPosition"];
    ok({{"op", "press"}, {"path", "Canvas/Pupil Settings/Tool Bar/Flashlight Toggle"}});
    EXPECT_TRUE(state()["tool"].is_null());
    // A null tool in the state could hide an object still hanging in the scene, so the search by
    // name confirms that it is gone.
    EXPECT_EQ(ok({{"op", "find"}, {"name", "Flashlight"}})["paths"].size(), 0u);
    ok({{"op", "press"}, {"path", "Canvas/Pupil Settings/Tool Bar/Flashlight Toggle"}});
    EXPECT_EQ(state()["tool"]["localPosition"], start);

    ok({{"op", "press"}, {"path", kBackButton}});
    s = state();
    EXPECT_TRUE(s["tool"].is_null()) << "leaving destroys the tool at once";
    EXPECT_TRUE(active("Canvas/Lerp Targets/Default Panel"));
    // Tool and mode part company here: the light is gone and the default panel back at once, while
    // the mode stays Pupils until the transition ends.
    EXPECT_EQ(s["mode"], "Pupils");
    step(6);
    s = state();
    EXPECT_EQ(s["mode"], "Regular");
    EXPECT_EQ(s["animating"], false);
    EXPECT_NEAR(s["eyes"]["right"]["pupil"].get<float>(), 40, 1e-4f);
    EXPECT_NEAR(s["eyes"]["left"]["pupil"].get<float>(), 40, 1e-4f);
    EXPECT_NEAR(scaleX("Canvas/Pupil Settings"), 1.7f, 1e-5f);
    EXPECT_EQ(ok({{"op", "find"}, {"name", "Flashlight"}})["paths"].size(), 0u);
}

TEST_F(ViewsDriverTest, TheJoystickSteersTheGazeWithoutTurningTheCamera) {
    enterMuscleView();
    const json gm = get("Canvas")["components"]["GameManager"];
    // The joystick's area in screen pixels. The finger's position is computed from it, so the test
    // does not depend on the panel's layout.
    const float minX = gm["joystickMin"][0].get<float>(), minY = gm["joystickMin"][1].get<float>();
    const float w = gm["joystickWidth"].get<float>(), h = gm["joystickHeight"].get<float>();
    auto [kx, ky] = centreOf(kKnob);
    const json pivotBefore = camera()["pivotEuler"];

    // The touch has to start on the knob; a drag over empty space in this view orbits the camera
    // instead.
    pointer("down", kx, ky);
    step(1, 1.f / 30);
    EXPECT_EQ(state()["flags"]["spoofEyeLooking"], true);
    // A quarter of the way in from the area's lower left corner.
    const float fx = minX + 0.25f * w, fy = minY + 0.25f * h;
    // Taken with the knob held but not yet moved, so the difference measured later comes from the
    // new target.
    const json before = state()["eyes"]["right"]["contractions"];
    pointer("move", fx, fy);
    step(1, 1.f / 30);
    json s = state();
    // The finger's fraction of the joystick area becomes the same fraction of the screen: a
    // quarter in both directions gives (480, 270).
    expectVec(s["flags"]["eyeSpoofPosition"], {0.25f * 1920, 0.25f * 1080}, 0.5f);
    json knob = get(kKnob)["components"]["rect"];
    expectVec(knob["anchorMin"], {0.25f, 0.25f}, 1e-3f);
    // The eyes look at the new target.
    step(2, 1.f / 30);
    const json after = state()["eyes"]["right"]["contractions"];
    EXPECT_GT(std::abs(after["LateralRectus"].get<float>() - before["LateralRectus"].get<float>()), 0.05f)
        << before.dump() << " -> " << after.dump();
    pointer("up", fx, fy);
    step(1, 1.f / 30);
    // Lifting the finger ends the simulated gaze, but the knob stays where it was let go and does
    // not spring back to the centre.
    EXPECT_EQ(state()["flags"]["spoofEyeLooking"], false);
    // The finger travelled far enough to orbit the camera, so an unchanged pivot shows that the
    // joystick kept the drag to itself.
    expectVec(camera()["pivotEuler"], {pivotBefore[0].get<float>(), pivotBefore[1].get<float>(), 0}, 1e-3f);
    knob = get(kKnob)["components"]["rect"];
    expectVec(knob["anchorMin"], {0.25f, 0.25f}, 1e-3f);
}

TEST_F(ViewsDriverTest, MuscleModelsFollowTheContractions) {
    enterMuscleView();
    // Negative values mean contraction: -1 is the full pull, which appears below as a blend shape
    // weight of 100.
    call("SetMuscleContraction", {"LateralRectus", -1}, "Eye:right");
    step(1, 1.f / 30);
    const std::string models = "Head Root/Muscle View Models/Right Eye Muscles";
    json shapes = get(models)["components"]["renderer"]["blendShapes"];
    EXPECT_NEAR(shapes[0].get<float>(), 100, 1e-3f);
    EXPECT_NEAR(shapes[1].get<float>(), 0, 1e-3f);
    // The highlight is a separate mesh over the muscles and must deform with them, or it would no
    // longer cover them.
    EXPECT_EQ(get(models + "/Highlight")["components"]["renderer"]["blendShapes"][0], shapes[0]);
    json dark = get(models + "/Darkening")["components"]["renderer"]["materials"];
    EXPECT_NEAR(dark[8]["color"][3].get<float>(), 1, 1e-4f) << "the stretched medial rectus";
    EXPECT_NEAR(dark[5]["color"][3].get<float>(), 0, 1e-4f);
    const json goals = state()["eyes"]["right"]["muscleView"]["highlightingGoals"];
    EXPECT_NEAR(goals["LateralRectus"].get<float>(), -1, 1e-5f);
    // The other eye's model must not follow. The tolerance of 1 is on a scale where a full
    // contraction is 100.
    EXPECT_NEAR(
        get("Head Root/Muscle View Models/Left Eye Muscles")["components"]["renderer"]["blendShapes"][0]
            .get<float>(),
        0, 1.f);
}

// The version check on a scene that shows its update notice (the app's own scene keeps it hidden,
// since nothing there runs the check).
TEST_F(ViewsDriverTest, VersionCheckClearsTheNoticeByThePublishedNumber) {
    // One answer from the server and what it leaves behind: panel and blocker are the two objects'
    // own switches, logged tells whether an error line is expected.
    struct Case {
        const char* name;
        json reply;
        bool panel, blocker, logged;
    };
    // Hiding the notice switches the panel off and leaves the child's switch on, hence false and
    // true. A larger number keeps the panel and switches the blocker off. The last row's body, 2,
    // would count as larger, so it passes only if the status is judged before the body; the row
    // before it holds a digit but is not a number as a whole.
    const Case cases[] = {
        {"the same number", json({{"body", "1"}}), false, true, false},
        {"a lower number", json({{"body", "0.5"}}), false, true, false},
        {"a larger number with white space", json({{"body", " 1.25\n"}}), true, false, false},
        // A check that cannot tell hides the whole notice: no touch shield is left over the app.
        {"a network error", json({{"error", "could not connect"}}), false, true, true},
        {"no number", json({{"body", "<html>1</html>"}}), false, true, true},
        {"an error status", json({{"status", 404}, {"body", "2"}}), false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh scene for each case, because a check changes the panel's switches. The panel is
        // turned on before the first frame.
        start({}, [](lv::World& w) {
            scene::buildScene(w);
            w.find("Canvas/Blocker Panel")->setActive(true);
        });
        // Discards the start-up lines, so that the errors read after the reply belong to the
        // check.
        errorLines();
        call("VersionCheck");
        // The driver holds the request instead of sending it, and the test plays the server.
        json requests = ok({{"op", "http"}})["requests"];
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0]["method"], "GET");
        EXPECT_EQ(requests[0]["url"], "https://downloads.lorvane.app/lorvane-mobile/version.txt");
        step(3, 1.f / 30); // unanswered: nothing changes
        EXPECT_TRUE(active("Canvas/Blocker Panel"));
        json reply = c.reply;
        reply["op"] = "http.reply";
        // The id ties the reply to the request it answers.
        reply["id"] = requests[0]["id"];
        ok(reply);
        // The reply is given a frame to take effect before the panel is read.
        step(1, 1.f / 30);
        EXPECT_EQ(active("Canvas/Blocker Panel"), c.panel);
        EXPECT_EQ(active("Canvas/Blocker Panel/Blocker"), c.blocker);
        const auto errors = errorLines();
        EXPECT_EQ(!errors.empty(), c.logged);
        if (c.logged) {
            EXPECT_NE(errors[0].find("Version check"), std::string::npos) << errors[0];
        }
    }
}

TEST_F(ViewsDriverTest, DownloadOpensThePlatformsPackage) {
    // The urls are compared as a whole list, so an extra or repeated opening fails as well. A
    // single string in braces becomes a JSON array of one element, and the empty array says that
    // nothing may be opened.
    struct Case {
        const char* platform;
        lv::PlatformKind kind;
        json urls;
    };
    const Case cases[] = {
        {"android",
         lv::PlatformKind::Android,
         {"https://downloads.lorvane.app/lorvane-mobile/android/lorvane.apk"}},
        {"ios", lv::PlatformKind::IOS, {"https://downloads.lorvane.app/lorvane-mobile/ios"}},
        {"desktop", lv::PlatformKind::Other, json::array()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.platform);
        lv::driver::Options o;
        o.platform = c.kind;
        start(o);
        call("Download");
        EXPECT_EQ(ok({{"op", "opened"}})["urls"], c.urls);
    }
}

TEST_F(ViewsDriverTest, ADistributionServerWithoutAPlainHostIsRefusedWithALogLine) {
    // The three ways to be refused: no host at all, a colon with no port after it, and a path
    // behind the host.
    for (const char* address : {"https://", "https://downloads.lorvane.app:", "https://downloads.lorvane.app/x"}) {
        SCOPED_TRACE(address);
        lv::driver::Options o;
        // A platform that has a package to open. On the desktop nothing is opened even with a
        // valid server, so the empty list below would prove nothing.
        o.platform = lv::PlatformKind::Android;
        start(o, [](lv::World& w) {
            scene::buildScene(w);
            w.find("Canvas/Blocker Panel")->setActive(true);
        });
        errorLines();
        call("setDistributionServer", {address});
        // The order of these two calls fixes the order of the log: the check's error comes first,
        // the download's second.
        call("VersionCheck");
        call("Download");
        step();
        // A refused address stops both operations before they reach the outside: no request is
        // queued and no link opened.
        EXPECT_TRUE(ok({{"op", "http"}})["requests"].empty());
        EXPECT_TRUE(ok({{"op", "opened"}})["urls"].empty());
        const auto errors = errorLines();
        // Exactly one line per operation, asserted before the two entries are read.
        ASSERT_EQ(errors.size(), 2u);
        EXPECT_NE(errors[0].find("Version check: the distribution server"), std::string::npos) << errors[0];
        EXPECT_NE(errors[1].find("Download: the distribution server"), std::string::npos) << errors[1];
        EXPECT_FALSE(active("Canvas/Blocker Panel")) << "no touch shield is left over the app";
    }
}
