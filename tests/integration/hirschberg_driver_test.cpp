// The corneal light reflexes read as a clinician reads them: a squint made through the eye's panel,
// the reflexes of a light at the viewer and of the pupil view's torch, and the readout's estimate
// against the angle the eyes actually make.
#include <cstdio>
#include "driver/driver.hpp"
#include "driver_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>

using lv::driver::json;

namespace {

constexpr const char* kRightEyeButton = "Canvas/Lerp Targets/Default Panel/Right Eye Button";

class HirschbergDriverTest : public testing_support::DriverFixture {
  protected:
    void SetUp() override { driver = lv::driver::Driver::create(lv::driver::Options{}); }
    json screenRect(const std::string& path) {
        return ok({{"op", "get"}, {"path", path}})["object"]["components"]["rect"]["screenRect"];
    }
    // Opens the right eye's panel, drags a strength slider from its full end to `fraction` of its
    // track, closes the panel and holds a finger at the screen's centre for the eyes to follow.
    void weakenRightMuscle(const std::string& muscle, float fraction) {
        step(5);
        ok({{"op", "press"}, {"path", kRightEyeButton}});
        step(30);
        const std::string slider = state()["eyes"]["right"]["panel"]["strengthSliders"][muscle].get<std::string>();
        json r = screenRect(slider);
        const float x0 = r[0].get<float>(), x1 = r[2].get<float>(), y = 0.5f * (r[1].get<float>() + r[3].get<float>());
        ok({{"op", "drag"}, {"from", {x1 - 2, y}}, {"to", {x0 + (x1 - x0) * fraction, y}}, {"frames", 10}});
        ok({{"op", "press"}, {"path", kRightEyeButton}});
        step(30);
        ok({{"op", "pointer"}, {"phase", "down"}, {"x", 960}, {"y", 540}});
        step(10);
    }
    static double yaw(const json& gaze) {
        return std::atan2(gaze[0].get<double>(), gaze[2].get<double>()) * 180 / M_PI;
    }
};

} // namespace

TEST_F(HirschbergDriverTest, ReflexesOfAStraightPairSitJustNasalAndReadAsNoSquint) {
    step(5);
    json h = state()["hirschberg"];
    EXPECT_EQ(h["shown"], false) << "the readout is off at start";
    EXPECT_EQ(h["text"], nullptr);
    EXPECT_EQ(h["light"], "viewer");
    for (const char* side : {"right", "left"}) {
        const double across = h[side]["decentration"][0].get<double>();
        EXPECT_LT(across, -0.1) << side << ": just nasal";
        EXPECT_GT(across, -1.0) << side;
        EXPECT_NEAR(h[side]["decentration"][1].get<double>(), 0, 0.1) << side;
    }
    EXPECT_NEAR(h["estimate"]["horizontal"].get<double>(), 0, 1);
    // The regular view's dots are where the reflexes are.
    json dot = ok({{"op", "get"}, {"path", "Head Root/Reflection Dots/Right Reflection Dot"}})["object"];
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(dot["position"][i].get<double>(), h["right"]["reflex"][i].get<double>(), 1e-4) << i;

    // The readout's switch on an eye panel shows the reading; the other panel's follows it.
    ok({{"op", "press"}, {"path", "Canvas/Lerp Targets/Default Panel/Right Eye Button"}});
    step(40);
    const std::string deviations = "Canvas/Lerp Targets/%s Eye Panel/Scroll View/Viewport/Content/Deviations/";
    auto toggle = [&](const char* side) {
        char path[200];
        std::snprintf(path, sizeof path, deviations.c_str(), side);
        return std::string(path) + "Hirschberg Toggle";
    };
    // The switch lies below the panel's fold: the finger scrolls the list up to it first.
    for (int i = 0; i < 2; ++i) {
        ok({{"op", "drag"}, {"from", {384, 100}}, {"to", {384, 1000}}, {"frames", 20}});
        step(30);
    }
    ok({{"op", "press"}, {"path", toggle("Right")}});
    step(1);
    EXPECT_EQ(ok({{"op", "get"}, {"path", toggle("Left")}})["object"]["components"]["toggle"]["isOn"], true);
    // Back to the face, the eyes again on the viewer's light.
    ok({{"op", "press"}, {"path", "Canvas/Lerp Targets/Default Panel/Right Eye Button"}});
    step(40);
    h = state()["hirschberg"];
    EXPECT_EQ(h["shown"], true);
    EXPECT_NE(h["text"].get<std::string>().find("no manifest squint"), std::string::npos) << h["text"];
    EXPECT_EQ(ok({{"op", "get"}, {"path", "Canvas/Hirschberg Readout"}})["object"]["activeInHierarchy"], true);
}

// An esotropia from a weak lateral rectus and an exotropia from a weak medial rectus: the
// deviating eye's reflex moves temporal or nasal by about a millimetre per 7 to 9 degrees, and
// the estimate comes within 5 degrees of the angle between the two lines of sight.
TEST_F(HirschbergDriverTest, DecentrationTellsTheAngleOfAnEsotropiaAndAnExotropia) {
    struct Case {
        const char* muscle;
        float strength;
        bool eso;
        const char* model;
    };
    for (Case c : {Case{"LateralRectus", 0.5f, true, "seed"}, Case{"MedialRectus", 0.5f, false, "seed"},
                   Case{"LateralRectus", 0.2f, true, "clinical"}, Case{"MedialRectus", 0.2f, false, "clinical"}}) {
        SCOPED_TRACE(std::string(c.muscle) + ", " + c.model + " model");
        SetUp(); // a fresh app for each case
        ok({{"op", "model"}, {"name", c.model}});
        weakenRightMuscle(c.muscle, c.strength);
        json s = state();
        EXPECT_NEAR(s["eyes"]["right"]["strengths"][c.muscle].get<double>(), c.strength, 0.05);
        // The model's deviation: the right eye's line of sight against the left's (which fixes),
        // positive when the right eye is turned in (towards -x).
        const double deviation = yaw(s["eyes"]["left"]["gaze"]) -
                                 yaw(s["eyes"]["right"]["gaze"]);
        EXPECT_GT(std::abs(deviation), 10) << "a squint of some size";
        EXPECT_EQ(deviation > 0, c.eso);

        json h = s["hirschberg"];
        const double right = h["right"]["decentration"][0].get<double>();
        const double left = h["left"]["decentration"][0].get<double>();
        EXPECT_EQ(h["estimate"]["deviatingEye"], "right");
        if (c.eso)
            EXPECT_GT(right, 1) << "temporal in esotropia";
        else
            EXPECT_LT(right, -1) << "nasal in exotropia";
        const double perMm = std::abs(deviation) / std::abs(right - left);
        EXPECT_GT(perMm, 6.5) << "degrees per millimetre";
        EXPECT_LT(perMm, 10.5);
        const double estimate = h["estimate"]["horizontal"].get<double>();
        EXPECT_NEAR(estimate, deviation, 5) << "the estimate from the reflexes";
        std::printf("%s model, %s at %.2f: deviation %.1f deg, reflexes %.2f / %.2f mm, estimate %.1f deg, %.1f deg/mm\n",
                    c.model, c.muscle, c.strength, deviation, right, left, estimate, perMm);
    }
}

// The torch of the pupil view makes the same reflexes: held in front of the face between the
// eyes, the straight eyes' reflexes sit just nasal; the regular view's dots give way to the
// torch's own.
TEST_F(HirschbergDriverTest, TorchOfThePupilViewLightsTheSameReflexes) {
    step(5);
    ok({{"op", "press"}, {"path", "Canvas/Lerp Targets/Default Panel/Bottom Elements/Buttons/Pupil View Button"}});
    step(60);
    json s = state();
    ASSERT_EQ(s["mode"], "Pupils");
    ASSERT_NE(s["tool"], nullptr);
    json h = s["hirschberg"];
    EXPECT_EQ(h["light"], "torch");
    ASSERT_NE(h["right"], nullptr);
    json torchDot = ok({{"op", "get"}, {"path", "Head Root/Corneal Reflexes/Right Torch Reflex"}})["object"];
    EXPECT_EQ(torchDot["activeInHierarchy"], true);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(torchDot["position"][i].get<double>(), h["right"]["reflex"][i].get<double>(), 1e-4) << i;
    EXPECT_EQ(ok({{"op", "get"}, {"path", "Head Root/Reflection Dots"}})["object"]["activeInHierarchy"], false);
    EXPECT_NEAR(h["estimate"]["horizontal"].get<double>(), 0, 1) << "straight eyes read straight by the torch too";
}
