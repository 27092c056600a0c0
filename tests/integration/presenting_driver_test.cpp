// Presenting the eyes for a projector, driven as a teacher does: the top bar's button, the
// presentation bar's buttons, and the keyboard's shortcuts.
#include "driver/driver.hpp"
#include "driver_fixture.hpp"
#include "scene/scene.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using lv::driver::json;

namespace {

constexpr const char* kPresent = "Canvas/Lerp Targets/Top Elements/Present Button";
constexpr const char* kBar = "Canvas/Presentation/Presentation Bar";

class PresentingTest : public testing_support::DriverFixture {
  protected:
    void SetUp() override { start(); }
    void start(const char* platform = "desktop") {
        lv::driver::Options o;
        o.screenWidth = 1920;
        o.screenHeight = 1080;
        o.platform = std::string(platform) == "ios" ? lv::PlatformKind::IOS : lv::PlatformKind::Other;
        driver.reset();
        driver = lv::driver::Driver::create(o, &scene::buildScene);
        step(5);
    }
    void press(const std::string& path) { ok({{"op", "press"}, {"path", path}}); }
    bool key(const std::string& k) { return ok({{"op", "key"}, {"key", k}})["used"].get<bool>(); }
    json manager() { return get("Canvas")["components"]["GameManager"]; }
    bool active(const std::string& path) { return get(path)["activeInHierarchy"].get<bool>(); }
    void present() {
        press(kPresent);
        step(30);
        ASSERT_EQ(manager()["presenting"], true);
    }
    // The right eye's line of sight: degrees towards the patient's right, and up.
    static std::pair<float, float> sight(const json& s) {
        const json g = s["eyes"]["right"]["gaze"];
        const float x = g[0].get<float>(), y = g[1].get<float>(), z = g[2].get<float>();
        return {std::atan2(x, z) * 57.29578f, std::asin(y) * 57.29578f};
    }
};

TEST_F(PresentingTest, EntersLargeAndLeavesByButtonOrEscape) {
    const float zoom = state()["camera"]["zoom"].get<float>();
    for (const char* how : {"button", "Escape"}) {
        SCOPED_TRACE(how);
        present();
        json s = state();
        EXPECT_NEAR(s["camera"]["zoom"].get<float>(), zoom / 2.2f, 1e-3f) << "the eyes are shown large";
        EXPECT_TRUE(active(kBar));
        EXPECT_FALSE(active("Canvas/Lerp Targets/Back Button"));
        // Only the bar's controls are offered, and Escape means leaving.
        std::vector<std::string> names;
        const json nodes = ok({{"op", "semantics"}})["nodes"];
        for (const json& n : nodes)
            if (n["role"] == "button") names.push_back(n["name"].get<std::string>());
        EXPECT_EQ(names, (std::vector<std::string>{"Show the names and the deviation", "Keyboard shortcuts",
                                                   "Leave the presentation"}));
        if (std::string(how) == "button")
            press(std::string(kBar) + "/Leave Button");
        else
            EXPECT_TRUE(key("Escape"));
        step(30);
        EXPECT_EQ(manager()["presenting"], false);
        EXPECT_EQ(manager()["guiExpanded"], false);
        EXPECT_FALSE(active(kBar));
        EXPECT_NEAR(state()["camera"]["zoom"].get<float>(), zoom, 1e-3f);
    }
}

// The caption names the palsies of both eyes in large type and follows them.
TEST_F(PresentingTest, CaptionNamesThePalsyAndTheDeviation) {
    const std::string palsies = state()["eyes"]["left"]["panel"]["cranialNerveParent"].get<std::string>();
    ok({{"op", "set"}, {"path", palsies + "/CNVI"}, {"value", true}});
    ok({{"op", "model"}, {"name", "clinical"}});
    present();
    EXPECT_TRUE(state()["presentation"]["caption"].is_null()) << "the caption waits to be asked for";
    press(std::string(kBar) + "/Caption Button");
    step(2);
    const std::string caption = state()["presentation"]["caption"].get<std::string>();
    EXPECT_NE(caption.find("Left eye: CN VI: abducens palsy"), std::string::npos) << caption;
    EXPECT_NE(caption.find("Right eye fixing\nleft eye"), std::string::npos) << caption;
    EXPECT_NE(caption.find("PD eso"), std::string::npos) << caption;
    EXPECT_EQ(caption.find("Right eye:"), std::string::npos) << caption;
    EXPECT_FALSE(active("Canvas/Deviation Readout")) << "the small readout gives way to the caption";
    ok({{"op", "set"}, {"path", palsies + "/CNVI"}, {"value", false}});
    step(2);
    EXPECT_EQ(state()["presentation"]["caption"].get<std::string>().rfind("No palsy", 0), 0u);
    press(std::string(kBar) + "/Caption Button");
    step(2);
    EXPECT_TRUE(state()["presentation"]["caption"].is_null());
}

// The number pad's keys aim at the nine positions as the viewer sees the patient; the arrows
// step the gaze; R brings it back. Outside the presentation the keys mean nothing.
TEST_F(PresentingTest, KeysAimTheGaze) {
    EXPECT_FALSE(key("7"));
    EXPECT_FALSE(key("ArrowLeft"));
    present();
    struct Case {
        const char* key;
        float yaw, up; // the patient's right, up; oblique corners within the orbit's ellipse
    };
    const Case cases[] = {{"5", 0, 0},   {"4", 25, 0},   {"6", -25, 0}, {"8", 0, 20},     {"2", 0, -20},
                          {"7", 24, 16}, {"3", -24, -16}, {"r", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_TRUE(key(c.key));
        step(3);
        auto [yaw, up] = sight(state());
        EXPECT_NEAR(yaw, c.yaw, 1.5f);
        EXPECT_NEAR(up, c.up, 1.5f);
    }
    const float x0 = state()["flags"]["eyeSpoofPosition"][0].get<float>();
    EXPECT_TRUE(key("ArrowLeft"));
    step(3);
    EXPECT_LT(state()["flags"]["eyeSpoofPosition"][0].get<float>(), x0 - 50);
    EXPECT_GT(sight(state()).first, 3) << "the viewer's left is the patient's right";
    EXPECT_FALSE(key("q")) << "a key without a meaning is left to others";
}

// C runs the cover test from the keyboard: the fixing eye is covered and the palsied eye takes
// up fixation with the refixation sweep, the next press moves the cover to the other eye, the
// third uncovers; R aims the gaze and keeps the cover; leaving, by the bar or by Escape, uncovers.
TEST_F(PresentingTest, CKeyCoversAlternatesAndUncovers) {
    constexpr const char* kOccluder = "Camera Pivot/Main Camera/Occluder";
    auto eyePath = [](const std::string& side) {
        return "Head Root/Eyes/" + side + " eye parent/eyeball_" + side + "_j";
    };
    // The occluder is drawn before the covered eye on the screen, and only while an eye is covered.
    auto expectOccluderBefore = [&](const std::string& side) {
        const json blade = get(kOccluder);
        ASSERT_TRUE(blade["activeInHierarchy"].get<bool>());
        const json eye = get(eyePath(side))["screenPoint"];
        EXPECT_NEAR(blade["screenPoint"][0].get<float>(), eye[0].get<float>(), 8);
        EXPECT_NEAR(blade["screenPoint"][1].get<float>(), eye[1].get<float>(), 8);
    };
    auto deviation = [](const json& s, const std::string& side) {
        return std::abs(s["eyes"][side]["deviation"]["horizontalPD"].get<float>());
    };
    const std::string palsies = state()["eyes"]["right"]["panel"]["cranialNerveParent"].get<std::string>();
    ok({{"op", "set"}, {"path", palsies + "/CNVI"}, {"value", true}});
    ok({{"op", "model"}, {"name", "clinical"}});
    step(90); // the palsy's strengths glide to their values
    EXPECT_FALSE(key("c")) << "outside the presentation C means nothing";
    EXPECT_EQ(state()["cover"], "none");

    for (const char* leave : {"button", "Escape"}) {
        SCOPED_TRACE(leave);
        present();
        if (state()["presentation"]["caption"].is_null()) press(std::string(kBar) + "/Caption Button");
        json s = state();
        ASSERT_EQ(s["fixing"], "left");
        const float primary = deviation(s, "right");
        EXPECT_GT(primary, 15);

        // First press: the fixing eye is covered, the palsied eye takes up fixation over frames.
        EXPECT_TRUE(key("c"));
        s = state();
        EXPECT_EQ(s["cover"], "left");
        EXPECT_EQ(s["fixing"], "right");
        EXPECT_EQ(s["refixing"], true);
        step(12); // longer than the 0.3 s sweep
        s = state();
        EXPECT_EQ(s["refixing"], false);
        EXPECT_LT(deviation(s, "right"), 1) << "the palsied eye fixes";
        EXPECT_GT(deviation(s, "left"), primary) << "the covered eye shows the secondary deviation";
        expectOccluderBefore("left");
        const std::string caption = s["presentation"]["caption"].get<std::string>();
        EXPECT_NE(caption.find("Left eye covered\nRight eye fixing"), std::string::npos) << caption;

        // R aims the gaze straight ahead and keeps the cover.
        EXPECT_TRUE(key("4"));
        step(3);
        EXPECT_TRUE(key("r"));
        step(3);
        EXPECT_EQ(state()["cover"], "left");
        expectOccluderBefore("left");

        // Second press: the alternate cover.
        EXPECT_TRUE(key("c"));
        s = state();
        EXPECT_EQ(s["cover"], "right");
        EXPECT_EQ(s["fixing"], "left");
        EXPECT_EQ(s["refixing"], true);
        step(12);
        s = state();
        EXPECT_NEAR(deviation(s, "right"), primary, 1) << "behind the cover the palsied eye deviates again";
        expectOccluderBefore("right");

        // Third press: both uncovered; the fourth starts again with the eye fixing now.
        EXPECT_TRUE(key("c"));
        step(12);
        s = state();
        EXPECT_EQ(s["cover"], "none");
        EXPECT_EQ(s["fixing"], "left");
        EXPECT_FALSE(get(kOccluder)["activeInHierarchy"].get<bool>());
        EXPECT_EQ(s["presentation"]["caption"].get<std::string>().find("covered"), std::string::npos);
        EXPECT_TRUE(key("c"));
        EXPECT_EQ(state()["cover"], "left");
        EXPECT_TRUE(key("c"));
        EXPECT_EQ(state()["cover"], "right");

        // Leaving uncovers at once, whichever way.
        if (std::string(leave) == "button")
            press(std::string(kBar) + "/Leave Button");
        else
            EXPECT_TRUE(key("Escape"));
        s = state();
        EXPECT_EQ(manager()["presenting"], false);
        EXPECT_EQ(s["cover"], "none");
        EXPECT_FALSE(get(kOccluder)["activeInHierarchy"].get<bool>());
        step(30);
        EXPECT_EQ(state()["cover"], "none");
    }
}

// The card of the shortcuts is offered where a keyboard is likely, and Escape closes it first.
TEST_F(PresentingTest, KeysCardOnDesktopOnly) {
    present();
    press(std::string(kBar) + "/Keys Button");
    EXPECT_EQ(state()["presentation"]["keys"], true);
    EXPECT_TRUE(key("Escape"));
    EXPECT_EQ(state()["presentation"]["keys"], false);
    EXPECT_EQ(manager()["presenting"], true);
    start("ios");
    present();
    EXPECT_FALSE(active(std::string(kBar) + "/Keys Button"));
}

} // namespace
