// The eye panel's slider captions, read the way a student sees them while using the panel with a
// finger: the contraction caption names the direction and amount that the gaze asks of the muscle, the strength caption says how
// strong the muscle is, and a palsy that holds a strength is named until it is switched off.
#include "driver/driver.hpp"
#include "driver_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>

using lv::driver::json;

namespace {

constexpr const char* kMuscles = "Canvas/Lerp Targets/Right Eye Panel/Scroll View/Viewport/Content/Muscles/";
constexpr const char* kViewport = "Canvas/Lerp Targets/Right Eye Panel/Scroll View/Viewport";
constexpr const char* kCNVI =
    "Canvas/Lerp Targets/Right Eye Panel/Scroll View/Viewport/Content/Palsies/Palsy Toggles/CNVI";

class PanelCaptionTest : public testing_support::DriverFixture {
  protected:
    void SetUp() override {
        driver = lv::driver::Driver::create({});
        ok({{"op", "step"}});
        ok({{"op", "press"}, {"path", "Canvas/Lerp Targets/Default Panel/Right Eye Button"}});
        ok({{"op", "step"}, {"frames", 30}});
    }
    json rect(const std::string& path) {
        return ok({{"op", "get"}, {"path", path}})["object"]["components"]["rect"]["screenRect"];
    }
    std::string caption(const std::string& muscle, const char* label) {
        return ok({{"op", "get"}, {"path", kMuscles + muscle + "/" + label}})["object"]["components"]["text"]["text"].get<std::string>();
    }
    // A finger along a slider, from `from` to `to` of its width.
    void slide(const std::string& slider, float from, float to) {
        json r = rect(slider);
        const float x0 = r[0].get<float>() + 10, x1 = r[2].get<float>() - 10;
        const float y = (r[1].get<float>() + r[3].get<float>()) / 2;
        ok({{"op", "drag"}, {"from", {x0 + (x1 - x0) * from, y}}, {"to", {x0 + (x1 - x0) * to, y}}, {"frames", 10}});
        ok({{"op", "step"}, {"frames", 5}});
    }
};

} // namespace

TEST_F(PanelCaptionTest, CaptionsSayWhatTheSlidersDoInWords) {
    EXPECT_EQ(caption("MedialRectus", "Contraction Label"), "Contraction: at rest");
    EXPECT_EQ(caption("MedialRectus", "Strength Label"), "Strength: full");
    // The slider runs from -1 (pull) on the left to 1 (relax) on the right.
    slide(std::string(kMuscles) + "LateralRectus/Strength Slider", 1, 0.6f);
    EXPECT_EQ(caption("LateralRectus", "Strength Label"), "Strength: weak, 60 %");
    // The gaze drives the contractions: a finger held far to the right of the open panel turns the
    // eye, one horizontal rectus pulls and its antagonist relaxes, by the amounts the state shows.
    ok({{"op", "pointer"}, {"phase", "down"}, {"x", 1850}, {"y", 540}});
    ok({{"op", "step"}, {"frames", 10}});
    const json c = ok({{"op", "state"}})["eyes"]["right"]["contractions"];
    auto words = [](float v) {
        return std::string("Contraction: ") + (v < 0 ? "pull " : "relax ") +
               std::to_string(int(std::lround(std::fabs(v) * 100))) + " %";
    };
    const float medial = c["MedialRectus"].get<float>(), lateral = c["LateralRectus"].get<float>();
    ASSERT_GT(std::fabs(medial), 0.1f);
    EXPECT_EQ(caption("MedialRectus", "Contraction Label"), words(medial));
    EXPECT_EQ(caption("LateralRectus", "Contraction Label"), words(lateral));
    EXPECT_NE(caption("MedialRectus", "Contraction Label").substr(13, 4),
              caption("LateralRectus", "Contraction Label").substr(13, 4));
    ok({{"op", "pointer"}, {"phase", "up"}, {"x", 1850}, {"y", 540}});
}

TEST_F(PanelCaptionTest, AStrengthHeldByAPalsyNamesIt) {
    // The palsy toggles head the panel: CN VI is in view as the panel opens; switch it on.
    const json v = rect(kViewport);
    const json t = rect(kCNVI);
    ASSERT_GE(t[1].get<float>(), v[1].get<float>()) << "the toggle is in view";
    ASSERT_LE(t[3].get<float>(), v[3].get<float>()) << "the toggle is in view";
    ok({{"op", "press"}, {"path", kCNVI}});
    ok({{"op", "step"}});
    ASSERT_EQ(ok({{"op", "get"}, {"path", kCNVI}})["object"]["components"]["toggle"]["isOn"], true);
    const std::string held = caption("LateralRectus", "Strength Label");
    EXPECT_EQ(held.rfind("Held at ", 0), 0u) << held;
    EXPECT_NE(held.find(" by CN VI"), std::string::npos) << held;
    EXPECT_EQ(caption("MedialRectus", "Strength Label"), "Strength: full");

    ok({{"op", "press"}, {"path", kCNVI}});
    ok({{"op", "step"}});
    EXPECT_EQ(caption("LateralRectus", "Strength Label"), "Strength: full");
}
