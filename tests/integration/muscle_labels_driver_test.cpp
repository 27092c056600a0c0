// "Label all muscles" used with a finger: one tap on the control names all twelve muscles, each
// label on the screen, legible, off both globes, off the view's controls and off every other
// label; a second tap, or leaving the view, takes them away.
#include "driver/driver.hpp"
#include "driver_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using lv::driver::json;

namespace {

// Builds a fresh driver for each screen shape, enters the muscle view and reads node rectangles
// back as JSON, so that label placement can be checked with plain rectangle and circle geometry in
// screen pixels. The Labels constructor leaves the driver already inside the view. The layout test
// then toggles the labels on, measures them, toggles them off and on again, and leaves through the
// back button. The second test looks for the same control in the semantics tree.
constexpr const char* kPanel = "Canvas/Muscle View Panel/";
constexpr const char* kToggle = "Canvas/Muscle View Panel/Label Muscles/Label Muscles Toggle";
constexpr float kGlobeRadius = 0.12f; // scene units: the muscle model's globe

struct Screen {
    const char* name;
    int width, height;
    float dpr;
};
constexpr Screen kScreens[] = {
    {"phone upright", 1170, 2532, 3}, {"phone sideways", 2532, 1170, 3}, {"tablet sideways", 2360, 1640, 2}};

struct Rect {
    float x0, y0, x1, y1;
    // The comparisons are strict, so rectangles that only share an edge do not overlap: {0, 0, 10,
    // 10} and {10, 0, 20, 10} give false because 10 < 10 fails.
    bool overlaps(const Rect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};
Rect rectOf(const json& r) { return {r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()}; }

class Labels : public testing_support::DriverCommands {
  public:
    explicit Labels(const Screen& s) : screen(s) {
        lv::driver::Options o;
        o.screenWidth = s.width;
        o.screenHeight = s.height;
        o.pixelRatio = s.dpr;
        driver = lv::driver::Driver::create(o);
        ok({{"op", "step"}});
        enter();
    }
    void press(const std::string& path) {
        ok({{"op", "press"}, {"path", path}});
        ok({{"op", "step"}, {"frames", 3}});
    }
    // Also called after the back button has been used, so it looks the button up by name again and
    // takes the first match. The 120 frames give the change of view time to finish before anything
    // is measured.
    void enter() {
        press(ok({{"op", "find"}, {"name", "Muscle View Button"}})["paths"][0].get<std::string>());
        ok({{"op", "step"}, {"frames", 120}});
    }
    Rect screenRect(const std::string& path) { return rectOf(get(path)["components"]["rect"]["screenRect"]); }
    // The right side comes first, then the left, with the six muscles in the same order as the
    // test's names array. Index 7 is the left InferiorRectus and 7 % 6 = 1 picks "Inferior
    // rectus"; reordering either list alone breaks the text check.
    std::vector<std::string> labels() {
        std::vector<std::string> out;
        for (const char* side : {"Right", "Left"})
            for (const char* m : {"SuperiorRectus", "InferiorRectus", "LateralRectus", "MedialRectus", "SuperiorOblique",
                                  "InferiorOblique"})
                out.push_back(std::string(kPanel) + "Muscle Labels/" + side + " " + m + " Label");
        return out;
    }
    bool shown() { return get(std::string(kPanel) + "Muscle Labels")["activeInHierarchy"].get<bool>(); }

    Screen screen;
};

} // namespace

TEST(MuscleLabelsDriver, OneTapNamesEveryMuscleClearOfTheEyesAndTheControls) {
    const char* names[] = {"Superior rectus", "Inferior rectus", "Lateral rectus", "Medial rectus", "Superior oblique",
                           "Inferior oblique"};
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(s.name);
        Labels l(s);
        EXPECT_FALSE(l.shown());
        l.press(kToggle);
        ASSERT_TRUE(l.shown());

        // The globes' outlines: centre and radius as the main camera shows them.
        const float fov = l.get("Camera Pivot/Main Camera")["components"]["camera"]["fieldOfView"].get<float>();
        struct Disc {
            float x, y, r;
        };
        std::vector<Disc> discs;
        for (const char* eye : {"Right", "Left"}) {
            const json p = l.get(std::string("Head Root/Muscle View Models/") + eye + " Eye Muscles/Globe")["screenPoint"];
            const float depth = p[2].get<float>();
            // Half the screen height spans depth * tan(fov / 2) scene units, so the radius over
            // that span, times half the height, gives pixels. With a field of view of 60 degrees,
            // depth 1 and height 2532: 0.12 / 0.577 * 1266 is about 263. The factor 0.0174533
            // turns degrees into radians.
            discs.push_back({p[0].get<float>(), p[1].get<float>(), kGlobeRadius / (depth * std::tan(fov * 0.5f * 0.0174533f)) * s.height * 0.5f});
        }
        std::vector<Rect> controls{l.screenRect(std::string(kPanel) + "Label Muscles"),
                                   l.screenRect(std::string(kPanel) + "Muscle Hint"),
                                   l.screenRect(std::string(kPanel) + "Joystick"),
                                   l.screenRect("Canvas/Lerp Targets/Back Button")};
        std::vector<Rect> placed;
        const std::vector<std::string> paths = l.labels();
        for (size_t i = 0; i < paths.size(); ++i) {
            SCOPED_TRACE(paths[i]);
            const json label = l.get(paths[i]);
            ASSERT_TRUE(label["activeInHierarchy"].get<bool>());
            const json text = l.get(paths[i] + "/Name")["components"]["text"];
            EXPECT_EQ(text["text"], names[i % 6]);
            // Dividing by the pixel ratio makes the limit independent of density: at ratio 3 the
            // font needs 36 device pixels, at ratio 2 it needs 24.
            EXPECT_GE(text["fontPixels"].get<float>() / s.dpr, 12.f) << "legible on the screen";
            const Rect r = rectOf(label["components"]["rect"]["screenRect"]);
            EXPECT_TRUE(r.x0 >= 0 && r.y0 >= 0 && r.x1 <= s.width && r.y1 <= s.height) << "on the screen";
            for (const Disc& d : discs) {
                // Each axis gives the gap from the disc's centre to the nearest edge, or 0 when
                // the centre lies between the edges. A label from x 100 to 200 and a centre at 230
                // give max(-130, 0, 30) = 30. A centre inside the label gives distance 0 and
                // fails.
                const float dx = std::max({r.x0 - d.x, 0.f, d.x - r.x1}), dy = std::max({r.y0 - d.y, 0.f, d.y - r.y1});
                EXPECT_GE(std::hypot(dx, dy), d.r) << "off the globe at (" << d.x << ", " << d.y << ")";
            }
            for (const Rect& c : controls) EXPECT_FALSE(r.overlaps(c)) << "off the view's controls";
            for (const Rect& p : placed) EXPECT_FALSE(r.overlaps(p)) << "off the other labels";
            // Added only after its own checks, so a label is never compared with itself and each
            // pair is compared once.
            placed.push_back(r);
        }

        // A second tap takes them away; so does leaving the view, and the view comes back without.
        l.press(kToggle);
        EXPECT_FALSE(l.shown());
        // The labels must be showing again before the back button is pressed, or the next check
        // would pass without leaving the view having hidden them.
        l.press(kToggle);
        ASSERT_TRUE(l.shown());
        l.press("Canvas/Lerp Targets/Back Button");
        l.ok({{"op", "step"}, {"frames", 120}});
        EXPECT_FALSE(l.shown());
        l.enter();
        EXPECT_FALSE(l.shown());
    }
}

TEST(MuscleLabelsDriver, TheControlIsACheckboxNamedForWhatItDoes) {
    Labels l(kScreens[0]);
    const json nodes = l.ok({{"op", "semantics"}})["nodes"];
    // Without this flag a missing control would pass, since the role check runs only on a match.
    bool found = false;
    for (const json& n : nodes)
        if (n["name"] == "Label all muscles") {
            found = true;
            EXPECT_EQ(n["role"], "checkbox");
        }
    EXPECT_TRUE(found) << nodes.dump();
}
