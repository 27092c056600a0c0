// Presenting the eyes for a projector, driven as a teacher does: the top bar's button, the
// presentation bar's buttons, and the keyboard's shortcuts.
#include "driver/driver.hpp"
#include "scene/scene.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using lv::driver::json;

namespace {

constexpr const char* kPresent = "Canvas/Lerp Targets/Top Elements/Present Button";
constexpr const char* kBar = "Canvas/Presentation/Presentation Bar";

class PresentingTest : public ::testing::Test {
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
    json ok(const json& cmd) {
        json r = driver->handle(cmd);
        EXPECT_EQ(r.value("ok", false), true) << cmd.dump() << " -> " << r.dump();
        return r;
    }
    void step(int frames) { ok({{"op", "step"}, {"frames", frames}}); }
    void press(const std::string& path) { ok({{"op", "press"}, {"path", path}}); }
    bool key(const std::string& k) { return ok({{"op", "key"}, {"key", k}})["used"].get<bool>(); }
    json state() { return ok({{"op", "state"}}); }
    json manager() { return ok({{"op", "get"}, {"path", "Canvas"}})["object"]["components"]["GameManager"]; }
    bool active(const std::string& path) {
        return ok({{"op", "get"}, {"path", path}})["object"]["activeInHierarchy"].get<bool>();
    }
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
    std::unique_ptr<lv::driver::Driver> driver;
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
