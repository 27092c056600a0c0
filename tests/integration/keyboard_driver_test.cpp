// Operating the real scene without a pointer: what assistive technology is told about each view
// (the `semantics` command) and the keyboard (the `key` command), on a phone held sideways.
#include "driver/driver.hpp"
#include "driver_fixture.hpp"
#include "scene/scene.hpp"

#include <gtest/gtest.h>

using lv::driver::json;

namespace {

class KeyboardDriverTest : public testing_support::DriverFixture {
  protected:
    void SetUp() override {
        lv::driver::Options o;
        o.screenWidth = 2532;
        o.screenHeight = 1170;
        driver = lv::driver::Driver::create(o, &scene::buildScene);
        step(30);
    }
    json key(const std::string& k, bool shift = false) {
        return ok({{"op", "key"}, {"key", k}, {"shift", shift}});
    }
    json nodes() { return ok({{"op", "semantics"}})["nodes"]; }
    json node(const std::string& name) {
        for (const json& n : nodes())
            if (n["name"] == name) return n;
        return json();
    }
    json focused() {
        for (const json& n : nodes())
            if (n.value("focused", false)) return n;
        return json();
    }
    // Tabs until the control named `name` has the focus; fails after a full round.
    void tabTo(const std::string& name) {
        for (int i = 0; i < 80; ++i) {
            key("Tab");
            if (focused().value("name", "") == name) return;
        }
        FAIL() << "Tab never reaches \"" << name << "\"";
    }
    // Every listed control has a name and a role, and lies in the screen or is scrolled away.
    void expectNamed(const json& list) {
        for (const json& n : list) {
            EXPECT_FALSE(n["name"].get<std::string>().empty()) << n.dump();
            if (!n.value("scrolledAway", false) && n["role"] != "status") {
                EXPECT_GE(n["rect"][0].get<float>(), -0.5f) << n.dump();
                EXPECT_LE(n["rect"][2].get<float>(), 2532.5f) << n.dump();
            }
        }
    }
};

TEST_F(KeyboardDriverTest, ViewsListNamedControlsInReadingOrder) {
    json regular = nodes();
    expectNamed(regular);
    std::vector<std::string> names;
    for (const json& n : regular) names.push_back(n["name"].get<std::string>());
    // The top bar first, then the eye buttons, then the bottom bar from the left.
    const std::vector<std::string> want = {"Present", "Cases", "Examine", "Feedback", "About Lorvane", "Right eye", "Left eye",
                                           "Muscles", "Pupils",   "Blink",         "Reset"};
    EXPECT_EQ(names, want);
    for (const json& n : regular) EXPECT_EQ(n["role"], "button") << n.dump();

    // The feedback form: a form holding its stars, the comment field and the close control.
    tabTo("Feedback");
    key("Enter");
    step(30);
    json form = nodes();
    expectNamed(form);
    ASSERT_FALSE(form.empty());
    EXPECT_EQ(form[0]["role"], "form");
    EXPECT_EQ(form[0]["name"], "Your feedback");
    bool field = false, stars = false, close = false;
    for (const json& n : form) {
        if (n["role"] == "textbox") field = n["name"] == "Tell us what you like, or what we could do better";
        stars = stars || n["name"] == "3 stars";
        close = close || (n["name"] == "Close" && n.value("cancels", false));
        if (n["role"] != "form") EXPECT_EQ(n.value("container", -1), 0) << n.dump();
    }
    EXPECT_TRUE(field && stars && close) << form.dump();
    // Nothing behind the form is reachable.
    EXPECT_TRUE(node("Muscles").is_null());

    key("Escape");
    step(30);
    EXPECT_FALSE(node("Muscles").is_null()) << nodes().dump();
}

TEST_F(KeyboardDriverTest, KeyboardOpensAPanelSwitchesAPalsyAndMovesASlider) {
    tabTo("Right eye");
    key("Enter");
    step(45);
    json panel = nodes();
    expectNamed(panel);
    ASSERT_EQ(panel[0]["role"], "panel") << panel.dump();
    EXPECT_EQ(panel[0]["name"], "Right eye settings");

    // The arrows move a slider by a twentieth of its range, Home to its start.
    tabTo("Medial rectus contraction");
    key("ArrowRight");
    key("ArrowRight");
    EXPECT_NEAR(focused()["value"].get<float>(), 0.2f, 1e-4f);
    key("Home");
    EXPECT_NEAR(focused()["value"].get<float>(), -1.f, 1e-4f);
    key("End");
    EXPECT_NEAR(focused()["value"].get<float>(), 1.f, 1e-4f);

    // A palsy far down the scrolled list: Tab reveals it, Space switches it like a tap.
    tabTo("CN VI: abducens palsy");
    json toggle = focused();
    EXPECT_EQ(toggle["role"], "checkbox");
    EXPECT_EQ(toggle["checked"], false);
    EXPECT_FALSE(toggle.value("scrolledAway", false)) << "the focused control was not scrolled into view";
    key("Space");
    step(2);
    EXPECT_EQ(node("CN VI: abducens palsy")["checked"], true);
    // The palsy holds the lateral rectus' strength and says so.
    json locked = node("Lateral rectus strength");
    EXPECT_EQ(locked["enabled"], false);
    EXPECT_EQ(locked["lockedReason"], "Set by the nerve palsy that is switched on");
    EXPECT_NEAR(locked["value"].get<float>(), 0.f, 0.05f) << locked.dump();
    // The locked slider keeps its value under the arrows.
    tabTo("Lateral rectus strength");
    float held = focused()["value"].get<float>();
    EXPECT_EQ(key("ArrowRight")["used"], false);
    EXPECT_EQ(focused()["value"].get<float>(), held);

    // Shift+Tab goes back; Space on the toggle again switches the palsy off.
    tabTo("CN VI: abducens palsy");
    key("Space");
    step(2);
    EXPECT_EQ(node("CN VI: abducens palsy")["checked"], false);
    EXPECT_EQ(node("Lateral rectus strength")["enabled"], true);

    // Escape closes the panel.
    key("Escape");
    step(45);
    EXPECT_TRUE(node("Right eye settings").is_null()) << nodes().dump();
    EXPECT_FALSE(node("Muscles").is_null());
}

TEST_F(KeyboardDriverTest, EscapeLeavesTheMuscleView) {
    tabTo("Muscles");
    key("Enter");
    step(60);
    EXPECT_EQ(ok({{"op", "state"}})["mode"], "MuscleView");
    json back = node("Back");
    ASSERT_FALSE(back.is_null()) << nodes().dump();
    EXPECT_TRUE(back.value("cancels", false));
    key("Escape");
    step(60);
    EXPECT_NE(ok({{"op", "state"}})["mode"], "MuscleView");
    // A key that means nothing here is reported as unused.
    EXPECT_EQ(key("ArrowLeft")["used"], false);
}

TEST_F(KeyboardDriverTest, BadKeysAreRefused) {
    json r = driver->handle({{"op", "key"}, {"key", "F13"}});
    EXPECT_EQ(r["ok"], false);
    EXPECT_NE(r["error"].get<std::string>().find("Tab"), std::string::npos) << r.dump();
    r = driver->handle({{"op", "key"}});
    EXPECT_EQ(r["ok"], false);
}

} // namespace

namespace {

// With less motion asked for, a panel's slide takes a quarter of its time and the head holds still.
TEST(ReducedMotionDriverTest, SlidesAreShortAndTheHeadRests) {
    struct Seen {
        float slideAfterFifth; // how far the interface has moved 0.2 s after the tap
        float headTravel;      // the head's vertical travel over 6 s
    };
    auto run = [](bool reduced) {
        lv::driver::Options o;
        o.screenWidth = 2532;
        o.screenHeight = 1170;
        auto d = lv::driver::Driver::create(o, &scene::buildScene);
        auto ok = [&](const json& c) {
            json r = d->handle(c);
            EXPECT_EQ(r.value("ok", false), true) << c.dump() << " -> " << r.dump();
            return r;
        };
        ok({{"op", "motion"}, {"reduced", reduced}});
        ok({{"op", "step"}, {"frames", 30}});
        auto x = [&] {
            return ok({{"op", "get"}, {"path", "Canvas/Lerp Targets"}})["object"]["components"]["rect"]["anchorMin"][0]
                .get<float>();
        };
        auto y = [&] { return ok({{"op", "get"}, {"path", "Head Root"}})["object"]["position"][1].get<float>(); };
        Seen s{};
        float before = x();
        ok({{"op", "press"}, {"path", "Canvas/Lerp Targets/Default Panel/Right Eye Button"}});
        ok({{"op", "step"}, {"frames", 5}});
        s.slideAfterFifth = std::abs(x() - before);
        float low = y(), high = low;
        for (int i = 0; i < 60; ++i) {
            ok({{"op", "step"}, {"frames", 3}});
            low = std::min(low, y());
            high = std::max(high, y());
        }
        s.headTravel = high - low;
        return s;
    };
    Seen normal = run(false), calm = run(true);
    EXPECT_NEAR(calm.slideAfterFifth, 0.4f, 1e-3f) << "the slide had not ended after 0.2 s";
    EXPECT_LT(normal.slideAfterFifth, 0.35f);
    EXPECT_GT(normal.headTravel, 1e-4f);
    EXPECT_LT(calm.headTravel, 1e-6f);
}

} // namespace
