// The cover test through the automation commands, driven as a student does: the occluder dragged
// over an eye with a pointer, the refixation seen in stepped frames, the prism bar searched for the
// power that stills the alternate cover, the head tilt by its slider and by a two-finger twist.
#include "driver/driver.hpp"
#include "driver_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using lv::driver::json;

namespace {

constexpr const char* kOccluder = "Camera Pivot/Main Camera/Occluder";
constexpr const char* kExamine = "Canvas/Lerp Targets/Top Elements/Examine Button";
constexpr const char* kCoverEntry = "Canvas/Examine Chooser/Card/Entries/Cover test Button";
constexpr const char* kPanel = "Canvas/Cover Test View/Cover Test Panel";
constexpr int kFade = 20; // frames: longer than the examination views' fades
constexpr int kSettle = 12;        // frames of 1/30 s: longer than a refixation
constexpr int kPalsySettles = 90; // frames: a palsy's strengths glide to their values

struct Screen {
    const char* name;
    int w, h;
    float dpr;
};
const Screen kScreens[] = {{"phone", 1170, 2532, 3}, {"tablet", 2360, 1640, 2}, {"landscapePhone", 2532, 1170, 3}};

class CoverTestDriver : public testing_support::DriverFixture {
  protected:
    void SetUp() override { start(kScreens[0]); }
    void start(const Screen& s) {
        lv::driver::Options o;
        o.screenWidth = s.w;
        o.screenHeight = s.h;
        o.pixelRatio = s.dpr;
        driver = lv::driver::Driver::create(o);
        ok({{"op", "step"}});
    }
    json screenPoint(const std::string& path) { return ok({{"op", "get"}, {"path", path}})["object"]["screenPoint"]; }
    static std::string eyePath(bool right) {
        return right ? "Head Root/Eyes/right eye parent/eyeball_right_j" : "Head Root/Eyes/left eye parent/eyeball_left_j";
    }
    void palsy(bool right, const std::string& nerve) {
        ok({{"op", "set"},
            {"path", std::string("Canvas/Lerp Targets/") + (right ? "Right" : "Left") +
                         " Eye Panel/Scroll View/Viewport/Content/Palsies/Palsy Toggles/" + nerve},
            {"value", true}});
    }
    // Examine, then the chooser's "Cover test", as a finger taps them.
    void openCoverTest() {
        ok({{"op", "press"}, {"path", kExamine}});
        step(kFade);
        ok({{"op", "press"}, {"path", kCoverEntry}});
        step(kFade);
        ASSERT_EQ(state()["examination"]["view"], "cover");
        ASSERT_TRUE(ok({{"op", "get"}, {"path", kPanel}})["object"]["activeInHierarchy"].get<bool>());
        ASSERT_TRUE(ok({{"op", "get"}, {"path", kOccluder}})["object"]["activeInHierarchy"].get<bool>());
    }
    // A finger takes the occluder by its blade and drags it to `to` (screen pixels).
    void dragOccluderTo(const json& to, int frames = 10) {
        const json from = screenPoint(kOccluder);
        ok({{"op", "drag"}, {"from", {from[0], from[1]}}, {"to", {to[0], to[1]}}, {"frames", frames}});
    }
    float deviation(const json& s, bool right, const char* axis) {
        return s["eyes"][right ? "right" : "left"]["deviation"][axis].get<float>();
    }
};

// On every screen, in both models: dragging the occluder over the fixing eye makes the palsied
// eye take up fixation with a movement spread over several frames, outwards for the esotropic
// eye of a CN VI palsy; the covered eye turns in behind the cover. Dragging it away brings the
// eyes back. The finger that drags the occluder neither moves the gaze nor swipes a panel open.
TEST_F(CoverTestDriver, CoveringTheFixingEyeShowsTheRefixation) {
    for (const Screen& screen : kScreens)
        for (const char* model : {"clinical", "seed"}) {
            SCOPED_TRACE(std::string(screen.name) + ", " + model);
            start(screen);
            ok({{"op", "model"}, {"name", model}});
            palsy(true, "CNVI");
            step(kPalsySettles);
            openCoverTest();
            const json before = state();
            ASSERT_EQ(before["fixing"], "left");
            ASSERT_EQ(before["cover"], "none");
            const float primary = deviation(before, true, "horizontalPD");
            EXPECT_GT(primary, 15) << "a CN VI palsy leaves the right eye esotropic";
            const json gazeBefore = before["eyes"]["left"]["gaze"];
            const json restPoint = screenPoint(kOccluder);

            dragOccluderTo(screenPoint(eyePath(false)), 4);
            json s = state();
            EXPECT_EQ(s["cover"], "left");
            EXPECT_EQ(s["fixing"], "right");
            EXPECT_EQ(ok({{"op", "get"}, {"path", "Canvas/Lerp Targets"}})["object"]["components"]["rect"]["anchorMin"][0],
                      0)
                << "the quick drag opened a panel";
            // The right eye's deviation falls frame by frame towards nothing: it abducts.
            std::vector<float> sweep{deviation(s, true, "horizontalPD")};
            for (int i = 0; i < kSettle; ++i) {
                step();
                sweep.push_back(deviation(state(), true, "horizontalPD"));
            }
            int between = 0;
            for (size_t i = 1; i < sweep.size(); ++i) {
                EXPECT_LE(sweep[i], sweep[i - 1] + 1e-3f) << "frame " << i;
                if (sweep[i] > 1 && sweep[i] < primary - 1) ++between;
            }
            EXPECT_GE(between, 3) << "the refixation is seen in several frames";
            s = state();
            EXPECT_NEAR(deviation(s, true, "horizontalPD"), 0, 0.5f);
            EXPECT_FALSE(s["refixing"].get<bool>());
            // Behind the cover the healthy eye turns in by at least the primary deviation.
            EXPECT_GT(deviation(s, false, "horizontalPD"), primary - 0.5f);

            // Uncovering: the left eye takes fixation back, the right eye returns to its deviation.
            // Carried past the screen's corner, the blade stays on the screen to be taken again.
            dragOccluderTo(json::array({-2000, -2000}));
            const json kept = screenPoint(kOccluder);
            EXPECT_NEAR(kept[0].get<float>(), 0, 1);
            EXPECT_NEAR(kept[1].get<float>(), 0, 1);
            dragOccluderTo(restPoint);
            EXPECT_EQ(state()["cover"], "none");
            step(kSettle);
            s = state();
            EXPECT_EQ(s["fixing"], "left");
            EXPECT_NEAR(deviation(s, true, "horizontalPD"), primary, 0.5f);
            EXPECT_NEAR(deviation(s, false, "horizontalPD"), 0, 0.5f);
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(s["eyes"]["left"]["gaze"][i].get<float>(), gazeBefore[i].get<float>(), 1e-3f)
                    << "moving the occluder moved the gaze";
        }
}

// The prism cover test: a student tries the bar's prisms before the deviating eye with an
// alternate cover (the occluder dragged from one eye to the other) and keeps the one that stills
// the uncovered eye. It equals the deviation measured from the model within one step of the bar, in
// both models; a weaker prism leaves a movement one way, a stronger one the other.
struct PrismCase {
    const char* model;
    const char* nerve;
    const char* axis;
    const char* base;
};

TEST_F(CoverTestDriver, ThePrismThatStillsTheAlternateCoverIsTheDeviation) {
    const int steps[] = {1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 25, 30, 35, 40, 45, 50};
    // The seed model's sixth nerve palsy deviates beyond the bar's 50 PD; its fourth nerve palsy
    // is measured on the vertical.
    for (const PrismCase& c : {PrismCase{"clinical", "CNVI", "horizontalPD", "out"},
                               PrismCase{"clinical", "CNIV", "verticalPD", "down"},
                               PrismCase{"seed", "CNIV", "verticalPD", "down"}}) {
        SCOPED_TRACE(std::string(c.model) + ", " + c.nerve);
        start(kScreens[0]);
        ok({{"op", "model"}, {"name", c.model}});
        palsy(true, c.nerve);
        step(kPalsySettles);
        openCoverTest();
        const float measured = std::abs(deviation(state(), true, c.axis));
        // The movement of the right eye when the cover goes from it to the left eye.
        auto movement = [&](int pd) {
            ok({{"op", "prism"}, {"eye", "right"}, {"pd", pd}, {"base", c.base}});
            dragOccluderTo(screenPoint(eyePath(true)));
            step(kSettle);
            const float covered = deviation(state(), true, c.axis);
            dragOccluderTo(screenPoint(eyePath(false)));
            step(kSettle);
            EXPECT_EQ(state()["cover"], "left");
            return deviation(state(), true, c.axis) - covered;
        };
        const float bare = movement(0);
        EXPECT_NEAR(std::abs(bare), measured, 0.5f) << "without a prism the eye moves by its deviation";
        int best = 0;
        float bestMove = std::abs(bare);
        std::vector<float> moves;
        for (int pd : steps) {
            const float m = movement(pd);
            moves.push_back(m);
            if (std::abs(m) < bestMove) {
                bestMove = std::abs(m);
                best = pd;
            }
        }
        ASSERT_GT(best, 0);
        int index = 0;
        while (steps[index] != best) ++index;
        const int below = index > 0 ? steps[index - 1] : 0, above = index + 1 < 17 ? steps[index + 1] : 50;
        EXPECT_GE(measured, float(below)) << "neutralised by " << best << " PD";
        EXPECT_LE(measured, float(above)) << "neutralised by " << best << " PD";
        EXPECT_LT(bestMove, 0.1f * std::abs(bare) + 3);
        // Under- and over-correction move the eye in opposite directions.
        EXPECT_LT(moves.front() * moves.back(), 0) << "the weakest and the strongest prism move the eye alike";
        const json prism = state()["prism"];
        EXPECT_EQ(prism["eye"], "right");
        EXPECT_EQ(prism["base"], c.base);
        ok({{"op", "prism"}, {"eye", "right"}, {"pd", 0}});
        EXPECT_TRUE(state()["prism"].is_null());
    }
}

// The three steps of the head-tilt test with a right CN IV palsy: the right hypertropia grows
// with the tilt to the right shoulder and shrinks with the tilt to the left, whether the tilt
// comes from the slider or from a two-finger twist on the picture; the picture rolls with it.
TEST_F(CoverTestDriver, HeadTiltChangesTheTrochlearHypertropiaTheRightWay) {
    ok({{"op", "model"}, {"name", "clinical"}});
    palsy(true, "CNIV");
    step(kPalsySettles);
    openCoverTest();
    const float straight = deviation(state(), true, "verticalPD");
    EXPECT_GT(straight, 1) << "a right CN IV palsy leaves a right hypertropia";
    const std::string slider = std::string(kPanel) + "/Head Tilt Slider";
    const json rect = ok({{"op", "get"}, {"path", slider}})["object"]["components"]["rect"]["screenRect"];
    const float y = 0.5f * (rect[1].get<float>() + rect[3].get<float>());
    const float x0 = rect[0].get<float>(), x1 = rect[2].get<float>(), mid = 0.5f * (x0 + x1);
    // The slider's left end is the patient's right shoulder.
    ok({{"op", "drag"}, {"from", {mid, y}}, {"to", {x0 + 2, y}}, {"frames", 8}});
    json s = state();
    EXPECT_NEAR(s["headTilt"].get<float>(), 30, 0.5f);
    const float right = deviation(s, true, "verticalPD");
    ok({{"op", "drag"}, {"from", {x0 + 2, y}}, {"to", {x1 - 2, y}}, {"frames", 8}});
    s = state();
    EXPECT_NEAR(s["headTilt"].get<float>(), -30, 0.5f);
    const float left = deviation(s, true, "verticalPD");
    EXPECT_GT(right, straight + 2);
    EXPECT_LT(left, straight - 1);
    // The picture: tilted to the left shoulder, the left eye (on the viewer's right) is lower.
    const json r = screenPoint(eyePath(true)), l = screenPoint(eyePath(false));
    const float roll = std::atan2(l[1].get<float>() - r[1].get<float>(), l[0].get<float>() - r[0].get<float>()) * 57.29578f;
    EXPECT_NEAR(roll, -30, 1);

    // Two fingers on the face turn counter-clockwise by about 40 degrees in 8 frames, about the
    // point between the eyes: the head comes back through upright to the right shoulder's limit.
    ok({{"op", "headtilt"}, {"degrees", 0}});
    step();
    const float cx = 0.5f * (r[0].get<float>() + l[0].get<float>()), cy = 0.5f * (r[1].get<float>() + l[1].get<float>()) - 300;
    const float radius = 250;
    auto at = [&](float deg) {
        const float a = deg / 57.29578f;
        return std::pair{cx + radius * std::cos(a), cy + radius * std::sin(a)};
    };
    auto [ax, ay] = at(0);
    auto [bx, by] = at(180);
    ok({{"op", "pointer"}, {"phase", "down"}, {"x", ax}, {"y", ay}, {"id", 1}});
    ok({{"op", "pointer"}, {"phase", "down"}, {"x", bx}, {"y", by}, {"id", 2}});
    step();
    for (int i = 1; i <= 8; ++i) {
        auto [px, py] = at(5.f * float(i));
        auto [qx, qy] = at(180 + 5.f * float(i));
        ok({{"op", "pointer"}, {"phase", "move"}, {"x", px}, {"y", py}, {"id", 1}});
        ok({{"op", "pointer"}, {"phase", "move"}, {"x", qx}, {"y", qy}, {"id", 2}});
        step();
    }
    ok({{"op", "pointer"}, {"phase", "up"}, {"x", 0}, {"y", 0}, {"id", 1}});
    ok({{"op", "pointer"}, {"phase", "up"}, {"x", 0}, {"y", 0}, {"id", 2}});
    step();
    s = state();
    EXPECT_NEAR(s["headTilt"].get<float>(), 30, 0.5f) << "40 degrees of twist, within the control's 30";
    EXPECT_NEAR(deviation(s, true, "verticalPD"), right, 0.2f);
}

// The card's controls, as assistive technology is told of them and as taps work them: the prism
// steps through the bar's powers, alternates eyes and bases, and the "see behind" switch makes the
// occluder's blade translucent. The view's back button hides the test and uncovers the eyes.
TEST_F(CoverTestDriver, TheCardsControlsAreNamedAndWork) {
    openCoverTest();
    const json nodes = ok({{"op", "semantics"}})["nodes"];
    auto node = [&](const std::string& name) {
        for (const json& n : nodes)
            if (n["name"] == name) return n;
        return json();
    };
    const struct {
        const char* name;
        const char* role;
    } want[] = {{"Cover test settings", "panel"},         {"Prism eye", "button"},       {"Prism base", "button"},
                {"Weaker prism", "button"},      {"Stronger prism", "button"}, {"See behind the cover", "checkbox"},
                {"Head tilt", "slider"}};
    for (const auto& w : want) {
        const json n = node(w.name);
        ASSERT_FALSE(n.is_null()) << w.name << " is not told: " << nodes.dump();
        EXPECT_EQ(n["role"], w.role) << n.dump();
    }
    EXPECT_FALSE(node("Weaker prism")["enabled"].get<bool>()) << "no prism is weaker than none";
    EXPECT_EQ(node("Head tilt")["min"], -30);
    EXPECT_EQ(node("Head tilt")["max"], 30);

    const std::string card = std::string(kPanel) + "/";
    for (int i = 0; i < 12; ++i) ok({{"op", "press"}, {"path", card + "Stronger Prism Button"}});
    ok({{"op", "press"}, {"path", card + "Weaker Prism Button"}});
    ok({{"op", "press"}, {"path", card + "Prism Eye Button"}});
    ok({{"op", "press"}, {"path", card + "Prism Base Button"}});
    ok({{"op", "press"}, {"path", card + "Prism Base Button"}});
    const json prism = state()["prism"];
    EXPECT_EQ(prism["pd"], 20) << "twelve steps up the bar and one down";
    EXPECT_EQ(prism["eye"], "left");
    EXPECT_EQ(prism["base"], "up") << "out, in, up";
    EXPECT_EQ(ok({{"op", "get"}, {"path", card + "Prism Power/Label"}})["object"]["components"]["text"]["text"], "20 PD");

    // The prism's mark sits over the left eye, its base up.
    step();
    const json mark = ok({{"op", "get"}, {"path", "Canvas/Prism Mark"}})["object"];
    ASSERT_TRUE(mark["activeInHierarchy"].get<bool>());
    const json markRect = mark["components"]["rect"]["screenRect"];
    const json eye = screenPoint(eyePath(false));
    EXPECT_NEAR(0.5f * (markRect[0].get<float>() + markRect[2].get<float>()), eye[0].get<float>(), 1);
    EXPECT_NEAR(0.5f * (markRect[1].get<float>() + markRect[3].get<float>()), eye[1].get<float>(), 1);
    EXPECT_EQ(ok({{"op", "get"}, {"path", "Canvas/Prism Mark/Icon"}})["object"]["components"]["image"]["icon"],
              "prism-base-up");

    ok({{"op", "press"}, {"path", card + "See Behind Toggle"}});
    json blade = ok({{"op", "get"}, {"path", kOccluder}})["object"]["components"]["renderer"]["materials"][0];
    EXPECT_LT(blade["color"][3].get<float>(), 0.5f);
    EXPECT_GE(blade["renderQueue"].get<int>(), 2500) << "drawn blended";
    ok({{"op", "press"}, {"path", card + "See Behind Toggle"}});
    blade = ok({{"op", "get"}, {"path", kOccluder}})["object"]["components"]["renderer"]["materials"][0];
    EXPECT_EQ(blade["color"][3].get<float>(), 1);

    ok({{"op", "cover"}, {"eye", "right"}});
    EXPECT_EQ(state()["cover"], "right");
    ok({{"op", "press"}, {"path", "Canvas/Cover Test View/Back Button"}});
    step(kFade);
    const json s = state();
    EXPECT_TRUE(s["examination"]["view"].is_null());
    EXPECT_EQ(s["cover"], "none");
    EXPECT_FALSE(ok({{"op", "get"}, {"path", kOccluder}})["object"]["activeInHierarchy"].get<bool>());
    EXPECT_EQ(s["prism"]["pd"], 20) << "the prism stays";
}

// Bad input is refused with a sentence and changes nothing.
TEST_F(CoverTestDriver, CommandsRefuseBadInput) {
    const json before = state();
    struct Bad {
        json cmd;
        const char* says;
    };
    const Bad bad[] = {
        {{{"op", "cover"}, {"eye", "both"}}, "must be one of"},
        {{{"op", "cover"}}, "missing field"},
        {{{"op", "prism"}, {"eye", "right"}, {"pd", 3}, {"base", "in"}}, "power of the prism bar"},
        {{{"op", "prism"}, {"eye", "right"}, {"pd", 60}, {"base", "in"}}, "power of the prism bar"},
        {{{"op", "prism"}, {"eye", "right"}, {"pd", 2.5}, {"base", "in"}}, "power of the prism bar"},
        {{{"op", "prism"}, {"eye", "right"}, {"pd", "ten"}, {"base", "in"}}, "pd"},
        {{{"op", "prism"}, {"eye", "right"}, {"pd", 10}}, "missing field \"base\""},
        {{{"op", "prism"}, {"eye", "right"}, {"pd", 10}, {"base", "sideways"}}, "must be one of"},
        {{{"op", "prism"}, {"eye", "middle"}, {"pd", 10}, {"base", "in"}}, "must be one of"},
        {{{"op", "prism"}, {"eye", "left"}, {"pd", 10}, {"base", "in"}, {"power", 1}}, "unknown field"},
    };
    for (const Bad& b : bad) {
        const json r = refused(b.cmd);
        EXPECT_NE(r.value("error", "").find(b.says), std::string::npos) << r.dump();
    }
    EXPECT_NE(refused({{"op", "cover"}, {"eye", "right"}}).value("error", "").find("not open"), std::string::npos)
        << "the occluder is only there while the cover test is open";
    ok({{"op", "press"}, {"path", "Canvas/Lerp Targets/Default Panel/Bottom Elements/Buttons/Muscle View Button"}});
    step(60);
    const json r = refused({{"op", "cover"}, {"eye", "right"}});
    EXPECT_NE(r.value("error", "").find("regular view"), std::string::npos) << r.dump();
    const json after = state();
    for (const char* key : {"cover", "prism", "fixing", "headTilt"}) EXPECT_EQ(after[key], before[key]) << key;
}

} // namespace
