// The simulator's scene through the automation commands: the toasts, the lids and blinking, and
// the pupil-reflex switches as `state` shows them.
#include "driver/driver.hpp"
#include "driver_fixture.hpp"

#include <gtest/gtest.h>

using lv::driver::json;

namespace {

class PresentationDriverTest : public testing_support::DriverFixture {
  protected:
    void SetUp() override { driver = lv::driver::Driver::create(lv::driver::Options{}); }
    json step(int frames) { return ok({{"op", "step"}, {"frames", frames}}); }
    size_t toastsInScene() { return ok({{"op", "find"}, {"name", "Toast"}})["paths"].size(); }
};

} // namespace

TEST_F(PresentationDriverTest, StateShowsTheNewFields) {
    step(1);
    json s = state();
    EXPECT_EQ(s["toast"], nullptr);
    for (const char* side : {"right", "left"}) {
        json e = s["eyes"][side];
        EXPECT_NEAR(e["lidAngle"].get<double>(), 0, 0.01) << side;
        EXPECT_EQ(e["lidClosure"], 0) << side;
        EXPECT_NEAR(e["lowerLidAngle"].get<double>(), 0, 0.01) << side;
        EXPECT_EQ(e["pupil"], 40) << side;
        EXPECT_EQ(e["forceEyelidOpen"], false) << side;
        EXPECT_EQ(e["disableBlinking"], false) << side;
        EXPECT_EQ(e["pupilNerveStates"], json({{"CNII", false}, {"CNIIIPartialPup", false}})) << side;
    }
}

TEST_F(PresentationDriverTest, ResetShowsOneToastThatFadesAway) {
    step(1);
    call("Eye:right", "ResetEyes");
    json toast = state()["toast"];
    EXPECT_EQ(toast["text"], "Eyes reset");
    EXPECT_EQ(toast["alpha"], 1);
    EXPECT_EQ(toast["path"], "Canvas/Toast");
    EXPECT_EQ(toastsInScene(), 1u);

    step(45); // 1.5 s of 3
    EXPECT_NEAR(state()["toast"]["alpha"].get<double>(), 0.5, 0.02);
    step(50);
    EXPECT_EQ(state()["toast"], nullptr);
    EXPECT_EQ(toastsInScene(), 0u);

    call("Eye:left", "ResetEyes"); // the left eye alone shows nothing
    EXPECT_EQ(state()["toast"], nullptr);
}

TEST_F(PresentationDriverTest, NewToastPlacesTheCopyInItsBand) {
    step(1);
    call("ToastManager", "NewToast", {"Top and narrow", "Canvas/Lerp Targets", "Top", "OneFourth", 2});
    json toast = state()["toast"];
    EXPECT_EQ(toast["text"], "Top and narrow");
    json rect = ok({{"op", "get"}, {"path", toast["path"]}})["object"]["components"]["rect"];
    EXPECT_EQ(rect["anchorMin"], json({0.375, 0.8}));
    EXPECT_EQ(rect["anchorMax"], json({0.625, 0.9}));
    EXPECT_EQ(rect["offsetMin"], json({0, 0}));
    EXPECT_EQ(rect["offsetMax"], json({0, 0}));

    json bad = driver->handle({{"op", "call"},
                               {"target", "ToastManager"},
                               {"method", "NewToast"},
                               {"args", {"x", "Canvas", "Sideways", "Full", 1}}});
    EXPECT_EQ(bad["ok"], false);
    EXPECT_EQ(state()["toast"]["text"], "Top and narrow");
}

TEST_F(PresentationDriverTest, BlinkSwitchesThroughCall) {
    step(1);
    call("Eye:right", "ToggleBlinking");
    json s = state();
    EXPECT_EQ(s["eyes"]["right"]["disableBlinking"], true);
    EXPECT_EQ(s["toast"]["text"], "Blinking disabled");
    EXPECT_EQ(s["toast"]["path"], "Canvas/Lerp Targets/Toast");
    // The icon dims to 40/112 of the neighbours' icons' opacity; the plate stays as theirs.
    json icon = ok({{"op", "find"}, {"name", "Blink"}})["paths"];
    ASSERT_EQ(icon.size(), 1u);
    const std::string buttons = "Canvas/Lerp Targets/Default Panel/Bottom Elements/Buttons/";
    auto colour = [&](const std::string& path) {
        return ok({{"op", "get"}, {"path", path}})["object"]["components"]["image"]["color"];
    };
    EXPECT_EQ(icon[0], buttons + "Blink Button/Blink");
    const json neighbour = colour(buttons + "Reset Button/Icon");
    EXPECT_NEAR(colour(icon[0].get<std::string>())[3].get<double>(), neighbour[3].get<double>() * 40 / 112, 1e-6);
    EXPECT_EQ(colour(icon[0].get<std::string>())[0], neighbour[0]);
    EXPECT_EQ(colour(buttons + "Blink Button"), colour(buttons + "Reset Button"));
    call("Eye:right", "ToggleBlinking");
    EXPECT_EQ(colour(icon[0].get<std::string>()), neighbour);
    call("Eye:right", "ToggleBlinking");

    call("Eye:left", "ShouldEyesBlink", {false});
    EXPECT_EQ(state()["eyes"]["left"]["disableBlinking"], true);
    EXPECT_EQ(state()["toast"]["text"], "Blinking disabled");
}

TEST_F(PresentationDriverTest, RaisedEyelidOverAnOculomotorPalsy) {
    step(1);
    call("Eye:right", "ShouldEyesBlink", {false});
    json panel = state()["eyes"]["right"]["panel"];
    std::string palsy = panel["cranialNerveParent"].get<std::string>() + "/CNIIIFullNoPup";
    ok({{"op", "set"}, {"path", palsy}, {"value", true}});
    step(1);
    EXPECT_EQ(state()["eyes"]["right"]["lidAngle"], 30);
    call("Eye:right", "ToggleRaisedEyelid");
    step(1);
    json right = state()["eyes"]["right"];
    EXPECT_EQ(right["forceEyelidOpen"], true);
    EXPECT_EQ(right["lidClosure"], 0);
    // The raised lid is a healthy lid over the palsied eye, which looks down and out: it rides
    // down with the eye, well short of closed.
    EXPECT_GT(right["lidAngle"].get<double>(), 5);
    EXPECT_LT(right["lidAngle"].get<double>(), 20);
}

// The same seed gives the same blinks frame by frame; another seed other ones.
TEST(PresentationDriverSeed, BlinkFramesFollowTheSeed) {
    auto closedFrames = [](uint32_t seed) {
        lv::driver::Options o;
        o.seed = seed;
        auto d = lv::driver::Driver::create(o);
        std::vector<int> frames;
        for (int f = 1; f <= 300; ++f) {
            d->handle({{"op", "step"}});
            if (d->handle({{"op", "state"}})["eyes"]["left"]["lidAngle"].get<double>() > 25)
                frames.push_back(f);
        }
        return frames;
    };
    std::vector<int> a = closedFrames(21), b = closedFrames(21), c = closedFrames(22);
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}
