// The motility models through the automation commands: the textbook deviations of each palsy in
// the clinical model, healthy alignment, the mechanical range in both models, the fixing eye,
// the head tilt, the stored model setting and the deviation readout.
#include "driver/driver.hpp"
#include "driver_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using lv::driver::json;

namespace {

constexpr const char* kContent = "Canvas/Lerp Targets/%s Eye Panel/Scroll View/Viewport/Content/";

float degreesOf(float pd) {
    return std::atan(pd / 100.f) * 57.29578f;
}

class MotilityDriverTest : public testing_support::DriverFixture {
  protected:
    void SetUp() override { start({}); }
    void start(const lv::driver::Options& o) {
        driver = lv::driver::Driver::create(o);
        ok({{"op", "step"}});
    }
    static std::string content(bool right) {
        char buf[128];
        std::snprintf(buf, sizeof buf, kContent, right ? "Right" : "Left");
        return buf;
    }
    // Switches a palsy as the panel's toggle does.
    void palsy(bool right, const std::string& nerve, bool on) {
        ok({{"op", "set"}, {"path", content(right) + "Palsies/Palsy Toggles/" + nerve}, {"value", on}});
    }
    json nine() { return ok({{"op", "ninegaze"}})["positions"]; }
};

// A palsy of one eye, the healthy eye fixing, in the clinical model: where the deviation of the
// palsied eye falls in the nine positions. Left palsies mirror right ones: "towards" is the
// palsied side, "away" the other.
struct PalsyCase {
    const char* nerve;
    bool rightEye;
};

const PalsyCase kPalsyCases[] = {
    {"CNVI", true},           {"CNVI", false},           {"CNIV", true},
    {"CNIV", false},          {"CNIIIFullNoPup", true},  {"CNIIIFullPup", false},
    {"CNIIIPartialNoPup", true}, {"CNIIIPartialPup", false},
};

class PalsyTable : public MotilityDriverTest, public ::testing::WithParamInterface<PalsyCase> {};

TEST_P(PalsyTable, DeviationsMeetTheTextbook) {
    const PalsyCase c = GetParam();
    ok({{"op", "model"}, {"name", "clinical"}});
    palsy(c.rightEye, c.nerve, true);
    step(2);
    json r = ok({{"op", "ninegaze"}});
    ASSERT_EQ(r["model"], "clinical");
    ASSERT_EQ(r["fixing"], c.rightEye ? "left" : "right") << "the healthy eye fixes by default";
    json p = r["positions"];
    const std::string towards = c.rightEye ? "right" : "left", away = c.rightEye ? "left" : "right";
    auto h = [&](const std::string& k) { return p[k]["horizontal"].get<float>(); };
    auto v = [&](const std::string& k) { return p[k]["vertical"].get<float>(); };
    auto t = [&](const std::string& k) { return p[k]["torsion"].get<float>(); };
    SCOPED_TRACE(r.dump());
    const std::string nerve = c.nerve;

    if (nerve == "CNVI") {
        EXPECT_GE(h("primary"), 15);
        EXPECT_LE(h("primary"), 50);
        EXPECT_LT(std::abs(v("primary")), 2);
        EXPECT_GE(h(towards), 1.5f * h("primary"));
        EXPECT_LE(h(away), 0.5f * h("primary"));
        EXPECT_GE(degreesOf(h(towards)), 25.f) << "the eye abducts past the midline";
    } else if (nerve == "CNIV") {
        EXPECT_GE(v("primary"), 3);
        EXPECT_LE(v("primary"), 15);
        EXPECT_GE(t("primary"), 3);
        EXPECT_LE(t("primary"), 10);
        const std::string worst = "down" + std::string(c.rightEye ? "Left" : "Right");
        for (auto& [k, pos] : p.items())
            if (k != worst) EXPECT_GT(v(worst), pos["vertical"].get<float>()) << k;
        EXPECT_GE(v(worst), 1.5f * v("primary"));
        // Bielschowsky: the head tilted towards the palsied side raises the eye further.
        const float towardsTilt = c.rightEye ? 20.f : -20.f;
        ok({{"op", "headtilt"}, {"degrees", towardsTilt}});
        const float tiltedTowards = nine()["primary"]["vertical"].get<float>();
        ok({{"op", "headtilt"}, {"degrees", -towardsTilt}});
        const float tiltedAway = nine()["primary"]["vertical"].get<float>();
        EXPECT_GT(tiltedTowards, v("primary") + 1);
        EXPECT_LT(tiltedAway, v("primary") - 1);
    } else {
        const bool complete = nerve.rfind("CNIIIFull", 0) == 0;
        EXPECT_GE(-h("primary"), complete ? 30 : 10);
        EXPECT_LE(-h("primary"), complete ? 70 : 35);
        EXPECT_GE(-v("primary"), complete ? 5 : 8);
        EXPECT_LE(-v("primary"), complete ? 20 : 30);
        // Where the eye is in the nine positions (target minus deviation).
        const float adductionInAway = 25.f + degreesOf(h(away));
        const float elevationUp = 20.f + degreesOf(v("up"));
        const float depressionDownAway = 20.f - degreesOf(v("down" + std::string(c.rightEye ? "Left" : "Right")));
        if (complete) {
            EXPECT_LE(adductionInAway, 0.f) << "cannot adduct";
            EXPECT_LE(elevationUp, 0.f) << "cannot elevate";
            // The spared superior oblique depresses a little; the eye stays well short.
            EXPECT_LE(depressionDownAway, 20.f - 5.f) << "cannot depress in adduction";
        } else {
            EXPECT_LT(adductionInAway, 25.f - 5.f);
            EXPECT_LT(elevationUp, 20.f - 5.f);
            EXPECT_LT(depressionDownAway, 20.f - 2.f);
        }
        json eye = state()["eyes"][c.rightEye ? "right" : "left"];
        EXPECT_EQ(eye["lidAngle"].get<float>() > 5, true) << "the lid droops as in the seed model";
        EXPECT_EQ(eye["pupil"], nerve.find("NoPup") == std::string::npos ? 80 : 40);
    }

    // Secondary deviation: with the palsied eye fixing, the other eye deviates more.
    if (nerve == "CNVI" || nerve == "CNIV") {
        ok({{"op", "fixing"}, {"eye", c.rightEye ? "right" : "left"}});
        json secondary = nine()["primary"];
        if (nerve == "CNVI")
            EXPECT_GT(secondary["horizontal"].get<float>(), h("primary") + 5);
        else // the healthy eye now lies lower: the palsied eye's hypertropia seen from the other side
            EXPECT_GT(-secondary["vertical"].get<float>(), v("primary") + 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Palsies, PalsyTable, ::testing::ValuesIn(kPalsyCases),
                         [](const ::testing::TestParamInfo<PalsyCase>& i) {
                             return std::string(i.param.nerve) + (i.param.rightEye ? "Right" : "Left");
                         });

} // namespace

TEST_F(MotilityDriverTest, HealthyEyesAreAlignedInAllNinePositions) {
    ok({{"op", "model"}, {"name", "clinical"}});
    for (const char* fixing : {"right", "left"}) {
        json r = ok({{"op", "fixing"}, {"eye", fixing}});
        ASSERT_EQ(r["fixing"], fixing);
        const json positions = nine();
        for (auto& [k, pos] : positions.items()) {
            EXPECT_LT(std::abs(pos["horizontal"].get<float>()), 1) << fixing << " " << k;
            EXPECT_LT(std::abs(pos["vertical"].get<float>()), 1) << fixing << " " << k;
            EXPECT_LT(std::abs(pos["torsion"].get<float>()), 1) << fixing << " " << k;
        }
    }
    // A head tilted towards the right shoulder rolls both eyes' tops towards the patient's left
    // (a turn about +z in the scene's axes) by a few degrees.
    ok({{"op", "headtilt"}, {"degrees", 20}});
    step();
    for (const char* side : {"right", "left"}) {
        const float roll = state()["eyes"][side]["euler"][2].get<float>();
        EXPECT_GT(roll, 2.f) << side;
        EXPECT_LT(roll, 6.f) << side;
    }
    ok({{"op", "headtilt"}, {"degrees", 0}});
    // The targets are the nine positions of the examination.
    json p = nine();
    EXPECT_EQ(p.size(), 9u);
    EXPECT_EQ(p["upRight"]["target"], json::array({25, 20}));
    EXPECT_EQ(p["downLeft"]["target"], json::array({-25, -20}));
}

// Whatever the strengths, palsies and gaze, each eye's line of sight stays within the orbit's
// range (50 degrees either way horizontally, 45 up, 55 down) in both models.
TEST_F(MotilityDriverTest, EyesStayWithinTheirMechanicalRangeInBothModels) {
    struct Weakness {
        const char* nerve; // or nullptr: every strength slider of the right eye at 0
    };
    const Weakness weaknesses[] = {{"CNIIIFullPup"}, {"CNVI"}, {"CNIV"}, {nullptr}};
    const float corners[][2] = {{0, 0}, {1919, 540}, {0, 540}, {960, 1079}, {960, 0}, {1919, 1079}, {0, 0}};
    for (const char* model : {"seed", "clinical"}) {
        for (const Weakness& w : weaknesses) {
            SCOPED_TRACE(std::string(model) + " " + (w.nerve ? w.nerve : "all strengths 0"));
            start({});
            ok({{"op", "model"}, {"name", model}});
            if (w.nerve) {
                palsy(true, w.nerve, true);
                palsy(false, w.nerve, true);
            } else {
                const json sliders = state()["eyes"]["right"]["panel"]["strengthSliders"];
                for (auto& [m, path] : sliders.items()) ok({{"op", "set"}, {"path", path}, {"value", 0}});
            }
            // The finger takes the gaze and sweeps the corners of the screen.
            ok({{"op", "pointer"}, {"phase", "down"}, {"x", corners[0][0]}, {"y", corners[0][1]}});
            for (const auto& c : corners) {
                ok({{"op", "pointer"}, {"phase", "move"}, {"x", c[0]}, {"y", c[1]}});
                step(2);
                json s = state();
                for (const char* side : {"right", "left"}) {
                    json g = s["eyes"][side]["gaze"];
                    const float x = g[0].get<float>(), y = g[1].get<float>(), z = g[2].get<float>();
                    const float yaw = std::atan2(x, z) * 57.29578f;
                    const float up = std::atan2(y, std::hypot(x, z)) * 57.29578f;
                    const float abduction = std::string(side) == "right" ? yaw : -yaw;
                    const float hr = abduction / 50.f, vr = up / (up >= 0 ? 45.f : 55.f);
                    EXPECT_LE(hr * hr + vr * vr, 1.001f) << side << " at " << c[0] << "," << c[1] << ": " << g;
                }
            }
            ok({{"op", "pointer"}, {"phase", "up"}, {"x", 0}, {"y", 0}});
            step();
        }
    }
}

TEST_F(MotilityDriverTest, TheLiveEyesShowTheDeviationThatNineGazeMeasures) {
    ok({{"op", "model"}, {"name", "clinical"}});
    palsy(true, "CNVI", true);
    step(3); // the simulated target sits at the centre: straight ahead
    json s = state();
    EXPECT_EQ(s["model"], "clinical");
    EXPECT_EQ(s["fixing"], "left");
    const float primary = nine()["primary"]["horizontal"].get<float>();
    EXPECT_NEAR(s["eyes"]["right"]["deviation"]["horizontalPD"].get<float>(), primary, 0.5f);
    EXPECT_LT(std::abs(s["eyes"]["left"]["deviation"]["horizontalPD"].get<float>()), 0.5f);
    // The seed model turns the palsied eye by its constant overreaction instead.
    ok({{"op", "model"}, {"name", "seed"}});
    step(3);
    s = state();
    EXPECT_EQ(s["model"], "seed");
    EXPECT_NEAR(s["eyes"]["right"]["deviation"]["horizontalPD"].get<float>(),
                nine()["primary"]["horizontal"].get<float>(), 0.5f);
    EXPECT_GT(s["eyes"]["right"]["deviation"]["horizontalPD"].get<float>(), primary + 20);
}

TEST_F(MotilityDriverTest, CommandsRefuseBadInputAndChangeNothing) {
    refused({{"op", "model"}, {"name", "clinicl"}});
    refused({{"op", "model"}});
    refused({{"op", "fixing"}, {"eye", 1}});
    refused({{"op", "headtilt"}, {"degrees", 61}});
    refused({{"op", "headtilt"}, {"degrees", "10"}});
    refused({{"op", "ninegaze"}, {"eye", "right"}});
    json s = state();
    EXPECT_EQ(s["model"], "seed");
    EXPECT_EQ(s["fixingChoice"], "auto");
    EXPECT_EQ(s["headTilt"], 0);
    json r = ok({{"op", "headtilt"}, {"degrees", -15}});
    EXPECT_EQ(r["headTilt"], -15);
}

// The model is a stored setting: switched on a panel, it is there again at the next start.
TEST_F(MotilityDriverTest, ThePanelSwitchStoresTheModel) {
    const std::string file = ::testing::TempDir() + "motility-kv.json";
    std::remove(file.c_str());
    lv::driver::Options o;
    o.kvFile = file;
    start(o);
    EXPECT_EQ(state()["model"], "seed");
    ok({{"op", "set"}, {"path", content(false) + "Deviations/Clinical Model Toggle"}, {"value", true}});
    EXPECT_EQ(state()["model"], "clinical");
    EXPECT_EQ(ok({{"op", "kv"}, {"key", "Eye Model"}})["value"], "clinical");
    // Both panels show the one setting.
    json other = ok({{"op", "get"}, {"path", content(true) + "Deviations/Clinical Model Toggle"}});
    EXPECT_EQ(other["object"]["components"]["toggle"]["isOn"], true);
    start(o);
    EXPECT_EQ(state()["model"], "clinical");
    json toggle = ok({{"op", "get"}, {"path", content(true) + "Deviations/Clinical Model Toggle"}});
    EXPECT_EQ(toggle["object"]["components"]["toggle"]["isOn"], true);
    // A stored value that is no model is ignored.
    ok({{"op", "kv.set"}, {"key", "Eye Model"}, {"value", "Clinical!"}});
    start(o);
    EXPECT_EQ(state()["model"], "seed");
    std::remove(file.c_str());
}

TEST_F(MotilityDriverTest, FixingToggleAndReadout) {
    const std::string readout = "Canvas/Deviation Readout";
    EXPECT_EQ(ok({{"op", "get"}, {"path", readout}})["object"]["active"], false) << "off by default";
    ok({{"op", "model"}, {"name", "clinical"}});
    palsy(false, "CNVI", true);
    ok({{"op", "set"}, {"path", content(true) + "Deviations/Deviation Readout Toggle"}, {"value", true}});
    step(2);
    json r = ok({{"op", "get"}, {"path", readout + "/Text"}});
    EXPECT_EQ(ok({{"op", "get"}, {"path", readout}})["object"]["active"], true);
    const std::string text = r["object"]["components"]["text"]["text"].get<std::string>();
    EXPECT_NE(text.find("Right eye fixing"), std::string::npos) << text;
    EXPECT_NE(text.find("PD eso"), std::string::npos) << text;
    // With the right eye's panel open the readout keeps to the screen's free part.
    ok({{"op", "press"}, {"path", "Canvas/Lerp Targets/Default Panel/Right Eye Button"}});
    step(40);
    json rect = ok({{"op", "get"}, {"path", readout}})["object"]["components"]["rect"];
    EXPECT_NEAR(rect["anchorMin"][0].get<float>(), 0.7f, 0.01f) << rect;
    EXPECT_LE(rect["screenRect"][2].get<float>(), 1920.f) << rect;
    // The palsied eye chosen on its panel fixes; the other panel's choice goes off.
    ok({{"op", "set"}, {"path", content(true) + "Deviations/Fixing Eye Toggle"}, {"value", true}});
    ok({{"op", "set"}, {"path", content(false) + "Deviations/Fixing Eye Toggle"}, {"value", true}});
    EXPECT_EQ(state()["fixing"], "left");
    EXPECT_EQ(ok({{"op", "get"}, {"path", content(true) + "Deviations/Fixing Eye Toggle"}})["object"]["components"]
                  ["toggle"]["isOn"],
              false);
    step(2);
    const std::string secondary = ok({{"op", "get"}, {"path", readout + "/Text"}})["object"]["components"]["text"]["text"].get<std::string>();
    EXPECT_NE(secondary.find("Left eye fixing"), std::string::npos) << secondary;
    // The readout belongs to the regular view.
    ok({{"op", "call"}, {"target", "GameManager"}, {"method", "ReturnToCenter"}});
    step(40);
    ok({{"op", "call"}, {"target", "GameManager"}, {"method", "ChangeToMuscleView"}});
    step(40);
    EXPECT_EQ(ok({{"op", "get"}, {"path", readout}})["object"]["active"], false);
}
