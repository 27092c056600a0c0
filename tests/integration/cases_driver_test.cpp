// The case library through the automation commands: every preset shows the findings its
// description names, the Cases panel loads a case by touch, every case survives the trip
// through a link, and a bad link changes nothing.
#include "driver/driver.hpp"
#include "driver_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>

using lv::driver::json;

namespace {

float degreesOf(float pd) {
    return std::atan(pd / 100.f) * 57.29578f;
}

class CasesDriverTest : public testing_support::DriverFixture {
  protected:
    void SetUp() override { driver = start(); }
    static std::unique_ptr<lv::driver::Driver> start() {
        auto d = lv::driver::Driver::create({});
        d->handle({{"op", "step"}});
        return d;
    }
    void load(const std::string& name) {
        ok({{"op", "case"}, {"name", name}});
        step(2);
    }
    json nine() { return ok({{"op", "ninegaze"}}); }
    // What makes the patient: each eye's strengths (the levator's holds the lid) and pupil, and
    // the model's settings.
    static json patientOf(const json& s) {
        json p;
        for (const char* side : {"right", "left"}) {
            const json& e = s["eyes"][side];
            p[side] = {{"strengths", e["strengths"]}, {"pupil", e["pupil"]}};
        }
        for (const char* k : {"model", "fixing", "fixingChoice", "headTilt", "mode"}) p[k] = s[k];
        return p;
    }
};

// ---- Every preset against its description ------------------------------------------------------

// The nine positions of the non-fixing eye, and the patient's state, as a finding reads them.
struct Exam {
    json nine;  // positions, by the model in use
    json state; // the app's state
    CasesDriverTest* test;
    float h(const char* k) const { return nine["positions"][k]["horizontal"].get<float>(); }
    float v(const char* k) const { return nine["positions"][k]["vertical"].get<float>(); }
    float t(const char* k) const { return nine["positions"][k]["torsion"].get<float>(); }
    const json& eye(const char* side) const { return state["eyes"][side]; }
    bool lidDroops(const char* side) const { return eye(side)["lidClosure"].get<float>() > 5; }
    float pupil(const char* side) const { return eye(side)["pupil"].get<float>(); }
};

using Send = std::function<json(const json&)>;

struct PresetFindings {
    const char* name;
    const char* fixing; // the eye that fixes by default: the healthy one
    std::function<void(const Exam&, const Send&)> check;
};

void expectAligned(const Exam& x, float pd) {
    for (auto& [k, p] : x.nine["positions"].items()) {
        EXPECT_LT(std::abs(p["horizontal"].get<float>()), pd) << k;
        EXPECT_LT(std::abs(p["vertical"].get<float>()), pd) << k;
    }
}

// A lateral rectus palsy of the non-fixing eye: esotropia growing towards the palsied side, no
// abduction past the midline there, nearly aligned away from it.
void expectAbducens(const Exam& x, bool right) {
    const char* towards = right ? "right" : "left";
    const char* away = right ? "left" : "right";
    EXPECT_GE(x.h("primary"), 10);
    EXPECT_GE(x.h(towards), 1.5f * x.h("primary"));
    EXPECT_GE(degreesOf(x.h(towards)), 25.f) << "abducts past the midline";
    EXPECT_LE(x.h(away), 0.5f * x.h("primary"));
}

// A superior oblique palsy of the non-fixing eye: hypertropia and extorsion, worst down and to
// the other side, growing with a head tilt towards the palsied side and shrinking with the other.
void expectTrochlear(const Exam& x, bool right, const Send& send) {
    EXPECT_GE(x.v("primary"), 2);
    EXPECT_GE(x.t("primary"), 2);
    const char* worst = right ? "downLeft" : "downRight";
    for (auto& [k, p] : x.nine["positions"].items())
        if (k != worst) {
            EXPECT_GT(x.v(worst), p["vertical"].get<float>()) << k;
        }
    auto tilted = [&](float d) {
        send({{"op", "headtilt"}, {"degrees", d}});
        return send({{"op", "ninegaze"}})["positions"]["primary"]["vertical"].get<float>();
    };
    const float towards = right ? 20.f : -20.f;
    EXPECT_GT(tilted(towards), x.v("primary") + 1);
    EXPECT_LT(tilted(-towards), x.v("primary") - 1);
    send({{"op", "headtilt"}, {"degrees", 0}});
}

// A complete or partial oculomotor palsy of the non-fixing eye: out and down, adduction and
// elevation lost or short, the lid drooping, the pupil as the palsy says.
void expectOculomotor(const Exam& x, bool right, bool complete, bool pupil) {
    const char* side = right ? "right" : "left";
    const char* away = right ? "left" : "right";
    EXPECT_LE(x.h("primary"), complete ? -30.f : -8.f) << "exotropia";
    EXPECT_LE(x.v("primary"), -3.f) << "hypotropia";
    const float adduction = 25.f + degreesOf(x.h(away));
    const float elevation = 20.f + degreesOf(x.v("up"));
    if (complete) {
        EXPECT_LE(adduction, 0.f) << "cannot adduct";
        EXPECT_LE(elevation, 0.f) << "cannot elevate";
    } else {
        EXPECT_GT(adduction, 0.f) << "adducts partly";
        EXPECT_LT(adduction, 20.f) << "adducts only partly";
        EXPECT_LT(elevation, 15.f) << "elevates only partly";
    }
    EXPECT_TRUE(x.lidDroops(side));
    EXPECT_EQ(x.pupil(side), pupil ? 80.f : 40.f);
    EXPECT_EQ(x.pupil(right ? "left" : "right"), 40.f);
}

const PresetFindings kFindings[] = {
    {"healthy", "right",
     [](const Exam& x, const Send&) {
         expectAligned(x, 1);
         for (const char* s : {"right", "left"}) {
             EXPECT_FALSE(x.lidDroops(s));
             EXPECT_EQ(x.pupil(s), 40.f);
         }
     }},
    {"right-abducens", "left", [](const Exam& x, const Send&) { expectAbducens(x, true); }},
    {"left-abducens", "right", [](const Exam& x, const Send&) { expectAbducens(x, false); }},
    {"right-trochlear", "left", [](const Exam& x, const Send& send) { expectTrochlear(x, true, send); }},
    {"left-trochlear", "right", [](const Exam& x, const Send& send) { expectTrochlear(x, false, send); }},
    {"bilateral-trochlear", "right",
     [](const Exam& x, const Send&) {
         // The left eye is measured: extorted past 10 degrees (one palsy stays below that), and
         // lower than the fixing eye, most on looking to its own side.
         EXPECT_GE(x.t("primary"), 10);
         EXPECT_LE(x.v("primary"), -2);
         for (auto& [k, p] : x.nine["positions"].items()) {
             EXPECT_LT(p["vertical"].get<float>(), 0.f) << k;
             if (k != "left") {
                 EXPECT_LT(x.v("left"), p["vertical"].get<float>()) << k;
             }
         }
     }},
    {"right-oculomotor-pupil", "left", [](const Exam& x, const Send&) { expectOculomotor(x, true, true, true); }},
    {"left-oculomotor-spared", "right", [](const Exam& x, const Send&) { expectOculomotor(x, false, true, false); }},
    {"right-oculomotor-partial", "left", [](const Exam& x, const Send&) { expectOculomotor(x, true, false, false); }},
    {"left-oculomotor-partial-pupil", "right",
     [](const Exam& x, const Send&) { expectOculomotor(x, false, false, true); }},
    {"bilateral-abducens", "right",
     [](const Exam& x, const Send& send) {
         // The left eye is measured while the right fixes, then the other way round.
         EXPECT_GE(x.h("primary"), 20);
         EXPECT_GE(degreesOf(x.h("left")), 25.f) << "the left eye abducts past the midline";
         send({{"op", "fixing"}, {"eye", "left"}});
         const json p = send({{"op", "ninegaze"}})["positions"];
         EXPECT_GE(p["primary"]["horizontal"].get<float>(), 20);
         EXPECT_GE(degreesOf(p["right"]["horizontal"].get<float>()), 25.f) << "the right eye abducts past the midline";
     }},
    {"right-cavernous-sinus", "left",
     [](const Exam& x, const Send&) {
         // Where the right eye is in each position (target less deviation): near the middle.
         for (auto& [k, p] : x.nine["positions"].items()) {
             const float yaw = p["target"][0].get<float>() - degreesOf(p["horizontal"].get<float>());
             const float up = p["target"][1].get<float>() + degreesOf(p["vertical"].get<float>());
             EXPECT_LT(std::hypot(yaw, up), 12.f) << k;
         }
         EXPECT_TRUE(x.lidDroops("right"));
         EXPECT_EQ(x.pupil("right"), 80.f);
     }},
    {"right-inferior-rectus", "left",
     [](const Exam& x, const Send&) {
         EXPECT_GE(x.v("primary"), 1);
         for (auto& [k, p] : x.nine["positions"].items())
             if (k != "downRight") {
                 EXPECT_GT(x.v("downRight"), p["vertical"].get<float>()) << k;
             }
         for (auto& [k, p] : x.nine["positions"].items())
             if (k.rfind("up", 0) != 0) {
                 EXPECT_GT(p["vertical"].get<float>(), x.v("up")) << k << ": least on looking up";
             }
     }},
    {"left-medial-rectus", "right",
     [](const Exam& x, const Send&) {
         EXPECT_LE(x.h("primary"), -2) << "exotropia";
         for (auto& [k, p] : x.nine["positions"].items())
             if (k != "right") {
                 EXPECT_LE(x.h("right"), p["horizontal"].get<float>()) << k;
             }
         for (auto& [k, p] : x.nine["positions"].items())
             if (k.find("eft") == std::string::npos) {
                 EXPECT_GT(x.h("left"), p["horizontal"].get<float>()) << k << ": least on looking left";
             }
     }},
};

class PresetTable : public CasesDriverTest, public ::testing::WithParamInterface<PresetFindings> {};

TEST_P(PresetTable, DeviationsShowTheDescribedFindings) {
    const PresetFindings& f = GetParam();
    load(f.name);
    Exam x{nine(), state(), this};
    SCOPED_TRACE(x.nine.dump());
    ASSERT_EQ(x.state["model"], "clinical");
    ASSERT_EQ(x.state["cases"]["preset"], f.name);
    ASSERT_EQ(x.nine["fixing"], f.fixing) << "the healthy eye fixes";
    f.check(x, [this](const json& cmd) { return ok(cmd); });
}

INSTANTIATE_TEST_SUITE_P(Cases, PresetTable, ::testing::ValuesIn(kFindings),
                         [](const ::testing::TestParamInfo<PresetFindings>& i) {
                             std::string n;
                             for (const char* c = i.param.name; *c; ++c)
                                 if (*c != '-') n += *c;
                             return n;
                         });

} // namespace

TEST_F(CasesDriverTest, TheLibraryListsEveryPresetOnceAndTheTableChecksThemAll) {
    const json r = ok({{"op", "cases"}});
    ASSERT_GE(r["names"].size(), 12u);
    std::set<std::string> names;
    for (const json& c : r["cases"]) {
        EXPECT_TRUE(names.insert(c["name"].get<std::string>()).second) << c;
        EXPECT_FALSE(c["title"].get<std::string>().empty());
        EXPECT_FALSE(c["description"].get<std::string>().empty());
    }
    std::set<std::string> checked;
    for (const PresetFindings& f : kFindings) checked.insert(f.name);
    EXPECT_EQ(names, checked);
    const json unknown = driver->handle({{"op", "case"}, {"name", "left-nothing"}});
    EXPECT_EQ(unknown["ok"], false);
    EXPECT_NE(unknown["error"].get<std::string>().find("no case"), std::string::npos);
}

// ---- The Cases panel by touch -------------------------------------------------------------------

TEST_F(CasesDriverTest, TheCasesPanelLoadsACaseByTouchAndSharesTheLink) {
    const std::string panel = "Canvas/Cases Panel";
    const std::string list = panel + "/Sheet/Scroll View/Viewport/Content/";
    auto panelOpen = [&] { return state()["cases"]["open"].get<bool>(); };
    const std::string linkBefore = ok({{"op", "link"}})["link"].get<std::string>();
    ok({{"op", "press"}, {"path", "Canvas/Lerp Targets/Top Elements/Cases Button"}});
    ASSERT_TRUE(panelOpen());

    // The last row lies below the sheet until the list is scrolled by a finger.
    const std::string last = list + "left-medial-rectus";
    auto rowY = [&] { return ok({{"op", "get"}, {"path", last}})["object"]["components"]["rect"]["screenRect"][1].get<float>(); };
    const json sheet = ok({{"op", "get"}, {"path", panel + "/Sheet/Scroll View"}})["object"]["components"]["rect"]["screenRect"];
    const float listBottom = sheet[1].get<float>(), listTop = sheet[3].get<float>();
    ASSERT_LT(rowY(), listBottom) << "the list is longer than the screen";
    const float x = (sheet[0].get<float>() + sheet[2].get<float>()) / 2;
    for (int i = 0; i < 6 && rowY() < listBottom; ++i) {
        ok({{"op", "drag"}, {"from", {x, listBottom + 40}}, {"to", {x, listTop - 40}}, {"frames", 12}});
        step(10);
    }
    ASSERT_GE(rowY(), listBottom);
    EXPECT_TRUE(panelOpen()) << "scrolling loads nothing";
    EXPECT_EQ(ok({{"op", "link"}})["link"], linkBefore);

    ok({{"op", "press"}, {"path", last}});
    step(2);
    const json s = state();
    EXPECT_FALSE(s["cases"]["open"].get<bool>());
    EXPECT_EQ(s["cases"]["preset"], "left-medial-rectus");
    EXPECT_EQ(s["model"], "clinical");
    EXPECT_EQ(s["fixing"], "right");
    EXPECT_NEAR(s["eyes"]["left"]["strengths"]["MedialRectus"].get<float>(), 0.2f, 1e-4);
    EXPECT_EQ(s["toast"]["text"], "Left medial rectus weakness");
    // The strength shows on the panel's slider, where the user can change it again.
    const std::string slider = s["eyes"]["left"]["panel"]["strengthSliders"]["MedialRectus"].get<std::string>();
    EXPECT_NEAR(ok({{"op", "get"}, {"path", slider}})["object"]["components"]["slider"]["value"].get<float>(), 0.2f, 1e-4);

    // The next case replaces this one; the list is where it was left, so it is scrolled back.
    ok({{"op", "press"}, {"path", "Canvas/Lerp Targets/Top Elements/Cases Button"}});
    ok({{"op", "drag"}, {"from", {x, listTop - 40}}, {"to", {x, listBottom + 40}}, {"frames", 12}});
    step(30);
    ok({{"op", "press"}, {"path", list + "right-abducens"}});
    step(2);
    const json r = state();
    EXPECT_EQ(r["cases"]["preset"], "right-abducens");
    EXPECT_EQ(r["eyes"]["left"]["strengths"]["MedialRectus"], 1) << "the previous case is gone";
    EXPECT_EQ(r["eyes"]["right"]["strengths"]["LateralRectus"], 0);

    // Share: the link of the case shown goes to the system, and a notice says it was copied.
    ok({{"op", "press"}, {"path", "Canvas/Lerp Targets/Top Elements/Cases Button"}});
    ok({{"op", "press"}, {"path", panel + "/Sheet/Share Button"}});
    const json shared = ok({{"op", "shared"}})["links"];
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_EQ(shared[0], ok({{"op", "link"}})["link"]);
    EXPECT_EQ(shared[0], "https://lorvane.app/#v=1&r=6");
    EXPECT_EQ(state()["toast"]["text"], "Link copied");
    // Escape closes the panel, as its close button does.
    ok({{"op", "key"}, {"key", "Escape"}});
    EXPECT_FALSE(panelOpen());
}

// ---- Links ----------------------------------------------------------------------------------------

TEST_F(CasesDriverTest, EveryPresetSurvivesTheTripThroughALink) {
    const json cases = ok({{"op", "cases"}})["cases"];
    for (const json& c : cases) {
        const std::string name = c["name"].get<std::string>();
        SCOPED_TRACE(name);
        auto sender = start();
        ok(*sender, {{"op", "case"}, {"name", name}});
        ok(*sender, {{"op", "step"}, {"frames", 2}});
        const std::string link = ok(*sender, {{"op", "link"}})["link"].get<std::string>();
        EXPECT_EQ(link, "https://lorvane.app/#" + c["link"].get<std::string>());
        EXPECT_LE(link.size(), 60u) << "compact";

        auto receiver = start();
        const json opened = ok(*receiver, {{"op", "open"}, {"link", link}});
        ASSERT_EQ(opened["accepted"], true) << opened;
        ok(*receiver, {{"op", "step"}, {"frames", 2}});
        EXPECT_EQ(ok(*receiver, {{"op", "link"}})["link"], link);
        const json sent = ok(*sender, {{"op", "state"}}), got = ok(*receiver, {{"op", "state"}});
        EXPECT_EQ(patientOf(got), patientOf(sent));
        EXPECT_EQ(got["cases"]["preset"], name);
        EXPECT_EQ(got["toast"]["text"], "Shared case opened");
    }
}

TEST_F(CasesDriverTest, ALinkCarriesOwnStrengthsTheFixingEyeTheModelAndTheView) {
    // A state no preset has: the user's own strengths beside a palsy, the left eye fixing, the
    // seed model, the head tilted to the left, the pupil view.
    ok({{"op", "case"}, {"name", "right-trochlear"}});
    const json sliders = state()["eyes"]["left"]["panel"]["strengthSliders"];
    ok({{"op", "set"}, {"path", sliders["InferiorRectus"]}, {"value", 0.45}});
    ok({{"op", "set"}, {"path", sliders["LateralRectus"]}, {"value", 0}});
    ok({{"op", "fixing"}, {"eye", "left"}});
    ok({{"op", "model"}, {"name", "seed"}});
    ok({{"op", "headtilt"}, {"degrees", -12}});
    ok({{"op", "press"}, {"path", "Canvas/Lerp Targets/Default Panel/Bottom Elements/Buttons/Pupil View Button"}});
    step(60);
    const json sent = state();
    ASSERT_EQ(sent["mode"], "Pupils");
    const std::string link = ok({{"op", "link"}})["link"].get<std::string>();
    EXPECT_EQ(link, "https://lorvane.app/#v=1&r=4&ls=lr0,ir45&m=s&f=l&w=p&t=-12");

    auto receiver = start();
    ASSERT_EQ(ok(*receiver, {{"op", "open"}, {"link", link}})["accepted"], true);
    ok(*receiver, {{"op", "step"}, {"frames", 60}});
    const json got = ok(*receiver, {{"op", "state"}});
    EXPECT_EQ(got["mode"], "Pupils");
    EXPECT_EQ(patientOf(got), patientOf(sent));
    EXPECT_EQ(ok(*receiver, {{"op", "link"}})["link"], link);
    EXPECT_EQ(got["cases"]["preset"], nullptr);
}

TEST_F(CasesDriverTest, ABadLinkOpensTheAppAsItIsWithANotice) {
    ok({{"op", "case"}, {"name", "left-trochlear"}});
    step(2);
    const json before = patientOf(state());
    const std::string huge(400, '6');
    struct Bad {
        std::string link;
        const char* reason; // part of the reply's reason
        bool notice = true;
    };
    const Bad bad[] = {
        {"https://lorvane.app/", "no case", false},
        {"https://lorvane.app/#", "no case", false},
        {"#v=2&r=6", "newer version"},
        {"#v=0&r=6", "version is unknown"},
        {"#v=x", "not a number"},
        {"#r=6", "not a case link"},
        {"#V=1&R=6", "characters"},
        {"#v=1&r=7", "names no palsy"},
        {"#v=1&r=6,6", "palsy twice"},
        {"#v=1&r=6,", "names no palsy"},
        {"#v=1&r=6&r=4", "repeats"},
        {"#v=1&r=", "is empty"},
        {"#v=1&rs=ir", "malformed"},
        {"#v=1&rs=xx40", "names no muscle"},
        {"#v=1&rs=ir101", "outside 0 to 100"},
        {"#v=1&rs=ir99999999999999999999", "outside 0 to 100"},
        {"#v=1&rs=ir-5", "outside 0 to 100"},
        {"#v=1&rs=ir40,ir50", "muscle twice"},
        {"#v=1&t=61", "head tilt"},
        {"#v=1&t=-9999999999999999999999", "head tilt"},
        {"#v=1&t=1e9", "head tilt"},
        {"#v=1&m=x", "must be one of"},
        {"#v=1&f=both", "must be one of"},
        {"#v=1&w=", "is empty"},
        {"#v=1&q=2", "\"q\" must be one of"}, // a quiz link ("q=1") opens a quiz round
        {"#v=1&x=1", "field no case link has"},
        {"#v=1&&r=6", "not a case link"},
        {"#v=1&r=" + huge, "too long"},
        {"#<script>alert(1)</script>", "characters"},
        {"#v=1&r=6\"><img src=x onerror=alert(1)>", "characters"},
        {"#v=1&r=%3Cb%3E", "characters"},
        {"#v=1&r=\xef\xbc\x96", "characters"},
        {"#v=1&r=6\n", "characters"},
        {std::string("#v=1&r=6\0", 9), "characters"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.link);
        ok({{"op", "log"}, {"clear", true}});
        ok({{"op", "step"}, {"frames", 100}}); // the last notice fades away
        const json r = ok({{"op", "open"}, {"link", b.link}});
        EXPECT_EQ(r["accepted"], false);
        EXPECT_NE(r["reason"].get<std::string>().find(b.reason), std::string::npos) << r;
        step(2);
        const json s = state();
        EXPECT_EQ(patientOf(s), before);
        if (b.notice) {
            EXPECT_EQ(s["toast"]["text"], "This link could not be opened");
            const json lines = ok({{"op", "log"}})["lines"];
            ASSERT_EQ(lines.size(), 1u) << lines;
            EXPECT_EQ(lines[0]["text"].get<std::string>().find(b.link.substr(0, 3)), std::string::npos)
                << "the log names the fault, not the link's text";
        } else {
            EXPECT_EQ(s["toast"], nullptr);
        }
    }
    // Not a link at all: the command is refused, as every command with a wrong field.
    EXPECT_EQ(driver->handle({{"op", "open"}, {"link", 66}})["ok"], false);
}
