// The examination views through the driver on the real scene, with real pointer events: the
// Examine chooser and its views, taps in any order, the nine positions' tiles against the
// `ninegaze` measurement, a tile sending the eyes, the Hess points against the model's deviations
// and the palsied eye's smaller field, and saving the chart.
#include "driver/driver.hpp"
#include "driver_fixture.hpp"
#include "scene/scene.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

using lv::driver::json;

namespace {

constexpr const char* kExamine = "Canvas/Lerp Targets/Top Elements/Examine Button";
constexpr const char* kChooser = "Canvas/Examine Chooser";
constexpr const char* kChooserClose = "Canvas/Examine Chooser/Card/Close Button";
constexpr const char* kRegular = "Canvas/Lerp Targets/Default Panel";
constexpr const char* kNine = "Canvas/Nine Positions View";
constexpr const char* kHess = "Canvas/Hess Chart View";

// One examination view: `key` is the name the state reports in examination.view, `entry` the
// chooser's button that opens it, and `panel` the object that is active while it is up. A view
// added to kViews is covered by the open-and-leave test and by expectConsistent().
struct ViewCase {
    const char* key;
    const char* entry;
    const char* panel;
};
// Other tests pick a view by its index, 0 for the nine positions and 1 for the Hess chart, so the
// order matters.
const ViewCase kViews[] = {
    {"ninegaze", "Canvas/Examine Chooser/Card/Entries/Nine positions Button", kNine},
    {"hess", "Canvas/Examine Chooser/Card/Entries/Hess chart Button", kHess},
};

// Builds the path of the toggle that gives one eye a palsy. `eye` is "Right" or "Left" with a
// capital, as in the panel's object name, unlike the lower-case names the driver uses for the
// eyes; `nerve` is the toggle's object name, such as "CNVI".
std::string palsyToggle(const char* eye, const char* nerve) {
    return std::string("Canvas/Lerp Targets/") + eye + " Eye Panel/Scroll View/Viewport/Content/Palsies/Palsy Toggles/" +
           nerve;
}

class ExaminationDriverTest : public testing_support::DriverFixture {
  protected:
    void SetUp() override {
        lv::driver::Options o;
        o.screenWidth = 1170, o.screenHeight = 2532, o.pixelRatio = 3; // a phone held upright
        driver = lv::driver::Driver::create(o, &scene::buildScene);
        step(2);
    }
    void press(const std::string& path) { ok({{"op", "press"}, {"path", path}}); }
    // Asks the driver anew on each call; a copy kept by the caller is out of date after the next
    // press or step.
    json exam() { return ok({{"op", "state"}})["examination"]; }
    json group(const std::string& path) { return get(path)["components"]["fadingGroup"]; }
    // Opens a view the way a user does: Examine, then its entry.
    void open(const ViewCase& v) {
        // Twenty frames after each press give the fade time to end, so that the entry is pressed
        // on a chooser that is up and the caller finds the view settled. Only the success of the
        // commands is checked here, not what is shown.
        press(kExamine);
        step(20);
        press(v.entry);
        step(20);
    }
    // The chooser, the views and the regular interface show exactly the state reported.
    void expectConsistent(const std::string& when) {
        const json e = exam();
        // During a fade the alphas lie between their end values, so nothing is judged. A caller
        // that wants the full check must first step until the fade is over.
        if (e["fading"].get<bool>()) return;
        const bool choosing = e["chooser"].get<bool>();
        // No open view becomes the empty string, which matches no key, so the loop below then
        // expects both panels to be inactive.
        const std::string view = e["view"].is_null() ? "" : e["view"].get<std::string>();
        EXPECT_FALSE(choosing && !view.empty()) << when;
        // The alphas are compared exactly: a finished fade has to land on 0 or 1, not just near
        // it.
        EXPECT_EQ(group(kChooser)["alpha"].get<float>(), choosing ? 1.f : 0.f) << when;
        EXPECT_EQ(group(kChooser)["interactable"].get<bool>(), choosing) << when;
        for (const ViewCase& v : kViews) {
            const bool up = view == v.key;
            EXPECT_EQ(get(v.panel)["active"].get<bool>(), up) << when << " " << v.key;
            if (up) EXPECT_EQ(group(v.panel)["alpha"].get<float>(), 1.f) << when;
        }
        // The regular interface, unless a mode view has it (or is on its way).
        const json s = ok({{"op", "state"}});
        // One sign of a mode view is enough to stop here: the mode itself, a running animation,
        // the active Back button or the sliding canvas. In those states the regular panel's alpha
        // does not depend on the examination alone.
        if (s["mode"] != "Regular" || s["animating"].get<bool>() || get("Canvas/Lerp Targets/Back Button")["active"].get<bool>() ||
            get("Canvas")["components"]["GameManager"]["sliding"].get<bool>())
            return;
        const json regular = group(kRegular);
        // The chooser only blocks the regular interface, while a view also hides it. Closed gives
        // interactable true and alpha 1, an open chooser false and 1, an open view false and 0.
        EXPECT_EQ(regular["interactable"].get<bool>(), !choosing && view.empty()) << when;
        EXPECT_EQ(regular["alpha"].get<float>(), view.empty() ? 1.f : 0.f) << when;
    }
};

// Each round starts from the closed examination and must return to it, since the next one begins
// by pressing Examine again.
TEST_F(ExaminationDriverTest, ChooserOpensEachViewAndBackLeavesIt) {
    for (const ViewCase& v : kViews) {
        SCOPED_TRACE(v.key);
        press(kExamine);
        step(20);
        EXPECT_EQ(exam()["chooser"], true);
        expectConsistent("chooser");
        press(v.entry);
        step(20);
        EXPECT_EQ(exam()["view"], v.key);
        EXPECT_EQ(exam()["chooser"], false);
        expectConsistent("view");
        // The regular interface takes no tap while the view is up: the panel does not slide.
        press("Canvas/Lerp Targets/Default Panel/Right Eye Button");
        step(20);
        EXPECT_EQ(ok({{"op", "get"}, {"path", "Canvas"}})["object"]["components"]["GameManager"]["notCentered"], false);
        press(std::string(v.panel) + "/Back Button");
        step(20);
        EXPECT_TRUE(exam()["view"].is_null());
        expectConsistent("closed");
    }
    // The chooser's close button, and a tap beside its card, close it.
    for (const char* closer : {kChooserClose, "Canvas/Examine Chooser/Dismiss"}) {
        press(kExamine);
        step(20);
        // The tap beside the card goes through the pointer at a fixed point near the left edge of
        // the 1170 pixel wide screen, not through press. Down and up get a frame each, so the
        // press and the release are seen in separate frames.
        if (std::string(closer).ends_with("Dismiss"))
            ok({{"op", "pointer"}, {"phase", "down"}, {"x", 100}, {"y", 300}}), step(),
                ok({{"op", "pointer"}, {"phase", "up"}, {"x", 100}, {"y", 300}}), step();
        else
            press(closer);
        step(20);
        EXPECT_EQ(exam()["chooser"], false) << closer;
        expectConsistent(closer);
    }
}

// Sends 120 taps without waiting for the interface to settle, and checks after each that the
// chooser, the views and the regular interface still agree with the reported state.
TEST_F(ExaminationDriverTest, TapsInAnyOrderEndInOneState) {
    const std::vector<std::string> targets = {kExamine,
                                              kChooserClose,
                                              kViews[0].entry,
                                              kViews[1].entry,
                                              std::string(kNine) + "/Back Button",
                                              std::string(kHess) + "/Back Button",
                                              "Canvas/Lerp Targets/Default Panel/Right Eye Button",
                                              "Canvas/Lerp Targets/Default Panel/Bottom Elements/Buttons/Muscle View Button",
                                              "Canvas/Lerp Targets/Back Button"};
    // The seed is fixed, and the standard defines the numbers mt19937 yields, so a failing run
    // repeats exactly. The plain remainder keeps this property, which the library's distributions
    // do not promise.
    std::mt19937 random(7);
    for (int i = 0; i < 120; ++i) {
        const std::string& t = targets[random() % targets.size()];
        // Taps land wherever the path's element lies, whatever covers it now.
        const json at = get(t)["components"]["rect"]["screenRect"];
        // screenRect holds two opposite corners as x, y, x, y; the tap goes to their midpoint.
        // Corners at x 100 and 300 give 200.
        const float x = (at[0].get<float>() + at[2].get<float>()) / 2, y = (at[1].get<float>() + at[3].get<float>()) / 2;
        ok({{"op", "pointer"}, {"phase", "down"}, {"x", x}, {"y", y}});
        step();
        ok({{"op", "pointer"}, {"phase", "up"}, {"x", x}, {"y", y}});
        // Runs 0 to 11 frames, fewer than the 20 other tests wait, so the next tap can arrive in
        // the middle of a fade.
        step(int(random() % 12));
        expectConsistent("after tap " + std::to_string(i) + " on " + t);
        const json s = ok({{"op", "state"}});
        // A mode view opens only from the closed examination, and never beside it.
        if (s["mode"] != "Regular") EXPECT_TRUE(s["examination"]["view"].is_null() && !s["examination"]["chooser"].get<bool>());
        // EXPECT does not end the test, so the loop stops itself at the first failure; later taps
        // would only repeat the report and bury the one that caused it.
        if (HasFailure()) break;
    }
    // A longer run without taps, so that the last check is not skipped because of a fade still
    // under way.
    step(80);
    expectConsistent("at rest");
}

// "H +12 · V -3 PD\nT +2.5°" -> the three numbers.
std::array<float, 3> numbersOf(const std::string& label) {
    std::array<float, 3> n{};
    // The label must start with "H " and contain "V " and "T ", which is not checked here.
    const size_t v = label.find("V ");
    const size_t t = label.find("T ");
    // stof takes the leading sign and stops at the first character that is not part of a number,
    // so the separator and the units need no stripping. The minus must be a plain hyphen: stof
    // throws on a typographic one.
    n[0] = std::stof(label.substr(2));
    n[1] = std::stof(label.substr(v + 2));
    n[2] = std::stof(label.substr(t + 2));
    return n;
}

TEST_F(ExaminationDriverTest, TilesShowTheNineGazeNumbersAndFollowAPalsy) {
    ok({{"op", "model"}, {"name", "clinical"}});
    open(kViews[0]);
    // Compares the heading and each tile with a measurement taken at the same frame, as no step
    // runs in between. Returns the view's build counter, from which the caller tells whether the
    // tiles were made again.
    auto check = [&](const std::string& when) {
        const json nine = ok({{"op", "ninegaze"}});
        const json view = get(kNine)["components"]["NineGazeView"];
        const std::string heading = get(std::string(kNine) + "/Heading")["components"]["text"]["text"].get<std::string>();
        EXPECT_EQ(heading, nine["fixing"] == "right" ? "Right eye fixing" : "Left eye fixing") << when;
        for (auto& [name, p] : nine["positions"].items()) {
            const std::string label =
                get(std::string(kNine) + "/Grid/" + name + " Tile/Label")["components"]["text"]["text"].get<std::string>();
            const auto n = numbersOf(label);
            // The tolerances allow for the label's rounding. Whole numbers are off by at most 0.5,
            // as when 11.6 is shown as +12, and torsion with one decimal by at most 0.05; the rest
            // is float slack.
            EXPECT_NEAR(n[0], p["horizontal"].get<float>(), 0.51f) << when << " " << name << ": " << label;
            EXPECT_NEAR(n[1], p["vertical"].get<float>(), 0.51f) << when << " " << name << ": " << label;
            EXPECT_NEAR(n[2], p["torsion"].get<float>(), 0.051f) << when << " " << name << ": " << label;
            EXPECT_EQ(view["tiles"][name]["label"], label);
        }
        return view["builds"].get<int>();
    };
    const int before = check("healthy");
    step(5);
    EXPECT_EQ(get(kNine)["components"]["NineGazeView"]["builds"].get<int>(), before) << "rebuilt with no change";
    ok({{"op", "set"}, {"path", palsyToggle("Right", "CNVI")}, {"value", true}});
    step(2);
    const int after = check("right CN VI");
    // Two frames have passed since the toggle was set, yet only one rebuild is allowed: the tiles
    // follow a change, not the frame.
    EXPECT_EQ(after, before + 1);
    // A right abducens palsy: the left eye fixes, the right eye turns in most in right gaze.
    const json nine = ok({{"op", "ninegaze"}});
    EXPECT_EQ(nine["fixing"], "left");
    EXPECT_GT(nine["positions"]["right"]["horizontal"].get<float>(), nine["positions"]["left"]["horizontal"].get<float>() + 5);
    // The examiner's view: the patient's right column is on the screen's left.
    const json right = get(std::string(kNine) + "/Grid/right Tile")["components"]["rect"]["screenRect"];
    const json left = get(std::string(kNine) + "/Grid/left Tile")["components"]["rect"]["screenRect"];
    EXPECT_LT(right[0].get<float>(), left[0].get<float>());
}

TEST_F(ExaminationDriverTest, TappingATileSendsTheLiveEyesThere) {
    open(kViews[0]);
    struct Case {
        const char* tile;
        float yaw, up; // degrees; 0 where only the sign is checked below
    };
    // Primary follows down on purpose of the check: the gaze must come back from -20 degrees to 0,
    // so eyes that ignored the tap would fail.
    const Case cases[] = {{"right", 25, 0}, {"left", -25, 0}, {"up", 0, 20}, {"down", 0, -20}, {"primary", 0, 0},
                          {"upRight", 25, 20}, {"downLeft", -25, -20}};
    for (const Case& c : cases) {
        press(std::string(kNine) + "/Grid/" + c.tile + " Tile");
        step(10);
        const json g = ok({{"op", "state"}})["eyes"]["right"]["gaze"];
        const float x = g[0].get<float>(), y = g[1].get<float>(), z = g[2].get<float>();
        // Turns the gaze vector into degrees, 57.29578 being 180 / pi. Elevation is taken against
        // the length in the x-z plane, so it does not change with yaw. For example x 0.42 and z
        // 0.91 give a yaw of about 24.8, which fits the right tile.
        const float yaw = std::atan2(x, z) * 57.29578f, up = std::atan2(y, std::hypot(x, z)) * 57.29578f;
        EXPECT_NEAR(yaw, c.yaw, 2.f) << c.tile;
        // The gaze following trims the oblique corners to its ellipse.
        if (c.yaw != 0 && c.up != 0) {
            // A positive product means both have the same sign, so an upper tile raises the gaze
            // and a lower one drops it; more than half of the nominal 20 degrees must remain.
            EXPECT_GT(up * c.up, 0.f) << c.tile;
            EXPECT_GT(std::abs(up), 10.f) << c.tile;
        } else {
            EXPECT_NEAR(up, c.up, 2.f) << c.tile;
        }
        EXPECT_EQ(exam()["view"], "ninegaze") << "the view stays up";
    }
}

TEST_F(ExaminationDriverTest, HessPointsFollowTheModel) {
    ok({{"op", "model"}, {"name", "clinical"}});
    json h = ok({{"op", "hess"}});
    // Healthy eyes must meet all eight target points of both fields, whichever eye fixes. Index k
    // is 0 for the horizontal and 1 for the vertical coordinate, both in degrees.
    for (const char* fixing : {"right", "left"})
        for (const char* field : {"inner", "outer"})
            for (size_t i = 0; i < 8; ++i)
                for (int k = 0; k < 2; ++k)
                    EXPECT_NEAR(h[fixing][field][i][k].get<float>(), h["targets"][field][i][k].get<float>(), 0.05f)
                        << "healthy " << fixing << " " << field << " " << i;
    EXPECT_FALSE(h["right"]["smaller"].get<bool>() || h["left"]["smaller"].get<bool>());

    struct Palsy {
        const char* eye;
        const char* nerve;
    };
    for (const Palsy& p : {Palsy{"Right", "CNVI"}, Palsy{"Left", "CNVI"}, Palsy{"Right", "CNIV"}, Palsy{"Left", "CNIV"},
                           Palsy{"Right", "CNIIIFullNoPup"}, Palsy{"Left", "CNIIIFullNoPup"}}) {
        SCOPED_TRACE(std::string(p.eye) + " " + p.nerve);
        ok({{"op", "set"}, {"path", palsyToggle(p.eye, p.nerve)}, {"value", true}});
        step(2);
        h = ok({{"op", "hess"}});
        const bool rightPalsied = std::string(p.eye) == "Right";
        // The palsied eye is plotted while the other one fixes; its field is the smaller one.
        const char* plotting = rightPalsied ? "left" : "right";
        const char* other = rightPalsied ? "right" : "left";
        EXPECT_EQ(h[plotting]["plotted"], rightPalsied ? "right" : "left");
        EXPECT_TRUE(h[plotting]["smaller"].get<bool>());
        EXPECT_FALSE(h[other]["smaller"].get<bool>());
        EXPECT_LT(h[plotting]["outerArea"].get<float>(), h[other]["outerArea"].get<float>());
        // The centre dot is the primary deviation: with that eye fixing, `ninegaze` measures it.
        ok({{"op", "fixing"}, {"eye", plotting}});
        const json primary = ok({{"op", "ninegaze"}})["positions"]["primary"];
        // Prism dioptres are 100 times the tangent of the angle, so 10 become atan(0.1), about
        // 5.71 degrees. `ninegaze` counts turning in as positive for either eye, while the chart
        // counts towards the patient's right. A right eye turning in moves left, hence the minus:
        // 10 gives -5.71.
        const float towardsRight = (rightPalsied ? -1.f : 1.f) * std::atan(primary["horizontal"].get<float>() / 100) * 57.29578f;
        EXPECT_NEAR(h[plotting]["centre"][0].get<float>(), towardsRight, 0.3f);
        EXPECT_NEAR(h[plotting]["centre"][1].get<float>(), std::atan(primary["vertical"].get<float>() / 100) * 57.29578f, 0.3f);
        // Undoes the forced fixing eye and the palsy, so that the next case starts from healthy
        // eyes and not from two palsies at once.
        ok({{"op", "fixing"}, {"eye", "auto"}});
        ok({{"op", "set"}, {"path", palsyToggle(p.eye, p.nerve)}, {"value", false}});
        step(2);
    }
}

TEST_F(ExaminationDriverTest, SaveButtonWritesThePictureAfterTheFrame) {
    open(kViews[1]);
    const std::string save = std::string(kHess) + "/Save Button";
    // Headless without a renderer: the failure is told, not hidden.
    press(save);
    step();
    EXPECT_NE(get(kHess)["components"]["HessChartView"]["lastSave"].get<std::string>().find("Nothing is drawn"),
              std::string::npos);
    std::vector<std::string> written;
    // Stands in for the renderer; the empty string it returns counts as success. It holds a
    // reference to the local list, so no save may run after the test body.
    driver->screenshotHook = [&](const std::string& file) {
        written.push_back(file);
        return std::string();
    };
    press(save);
    step();
    // Comparing the whole list shows that the hook ran once and that the earlier failed save was
    // not tried again.
    EXPECT_EQ(written, std::vector<std::string>{"hess-chart.png"});
    EXPECT_EQ(get(kHess)["components"]["HessChartView"]["lastSave"], "saved");
}

} // namespace
