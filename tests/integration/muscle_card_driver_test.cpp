// The muscle view's card, used with a finger: a tap on a muscle names it with its nerve and its
// three actions, the card leaves every muscle of both eyes in view, a tap on the card keeps it,
// and a tap on empty space or on its close control puts it away.
#include "driver/driver.hpp"
#include "driver_fixture.hpp"

#include <gtest/gtest.h>

#include <string>

using lv::driver::json;

namespace {

constexpr const char* kCard = "Canvas/Muscle View Panel/Muscle Card";
constexpr const char* kEyes[] = {"Head Root/Muscle View Models/Right Eye Muscles/Screen Left Muscle Colliders/",
                                 "Head Root/Muscle View Models/Left Eye Muscles/Screen Right Muscle Colliders/"};
constexpr const char* kAllMuscles[] = {"MedialRectus",   "LateralRectus",   "SuperiorRectus",
                                       "InferiorRectus", "SuperiorOblique", "InferiorOblique"};

// What the card must say, in the textbook's words, for each muscle tapped at its centre from the
// view's start angle (the inferior oblique's centre lies where it crosses under the inferior
// rectus).
struct Expected {
    const char* collider;
    const char* title;
    const char* facts;
};
constexpr Expected kMuscles[] = {
    {"MedialRectus", "Medial rectus",
     "Nerve: CN III, oculomotor nerve\nPrimary action: adduction\nSecondary action: none\nTertiary action: none"},
    {"LateralRectus", "Lateral rectus",
     "Nerve: CN VI, abducens nerve\nPrimary action: abduction\nSecondary action: none\nTertiary action: none"},
    {"SuperiorRectus", "Superior rectus",
     "Nerve: CN III, oculomotor nerve\nPrimary action: elevation\nSecondary action: intorsion\n"
     "Tertiary action: adduction"},
    {"InferiorRectus", "Inferior rectus",
     "Nerve: CN III, oculomotor nerve\nPrimary action: depression\nSecondary action: extorsion\n"
     "Tertiary action: adduction"},
    {"SuperiorOblique", "Superior oblique",
     "Nerve: CN IV, trochlear nerve\nPrimary action: intorsion\nSecondary action: depression\n"
     "Tertiary action: abduction"},
    {"InferiorOblique", "Inferior oblique",
     "Nerve: CN III, oculomotor nerve\nPrimary action: extorsion\nSecondary action: elevation\n"
     "Tertiary action: abduction"},
};

struct Screen {
    const char* name;
    int width, height;
};
constexpr Screen kScreens[] = {{"phone upright", 1170, 2532}, {"phone sideways", 2532, 1170}};

class MuscleCard : public testing_support::DriverCommands {
  public:
    explicit MuscleCard(const Screen& s) {
        lv::driver::Options o;
        o.screenWidth = s.width;
        o.screenHeight = s.height;
        o.pixelRatio = 3;
        driver = lv::driver::Driver::create(o);
        ok({{"op", "step"}});
        press(ok({{"op", "find"}, {"name", "Muscle View Button"}})["paths"][0].get<std::string>());
        ok({{"op", "step"}, {"frames", 120}});
    }
    void press(const std::string& path) {
        ok({{"op", "press"}, {"path", path}});
        ok({{"op", "step"}, {"frames", 5}});
    }
    // A finger down and up again at one screen point.
    void tap(float x, float y) {
        ok({{"op", "pointer"}, {"phase", "down"}, {"x", x}, {"y", y}});
        ok({{"op", "step"}, {"frames", 2}});
        ok({{"op", "pointer"}, {"phase", "up"}, {"x", x}, {"y", y}});
        ok({{"op", "step"}, {"frames", 5}});
    }
    void tapMuscle(const std::string& path) {
        const json p = get(path)["screenPoint"];
        tap(p[0].get<float>(), p[1].get<float>());
    }
    bool shown() { return get(kCard)["activeInHierarchy"].get<bool>(); }
    std::string text(const char* part) { return get(std::string(kCard) + "/" + part)["components"]["text"]["text"].get<std::string>(); }
    json cardRect() { return get(kCard)["components"]["rect"]["screenRect"]; }

};

} // namespace

TEST(MuscleCardDriver, ATappedMuscleIsNamedWithItsNerveAndActions) {
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(s.name);
        MuscleCard c(s);
        EXPECT_FALSE(c.shown());
        for (const char* eye : kEyes)
            for (const Expected& m : kMuscles) {
                SCOPED_TRACE(std::string(eye) + m.collider);
                c.tapMuscle(std::string(eye) + m.collider);
                ASSERT_TRUE(c.shown());
                EXPECT_EQ(c.text("Title"), m.title);
                EXPECT_EQ(c.text("Facts"), m.facts);
            }
        // The card covers no muscle of either eye.
        const json r = c.cardRect();
        for (const char* eye : kEyes)
            for (const char* m : kAllMuscles) {
                const json p = c.get(std::string(eye) + m)["screenPoint"];
                const float x = p[0].get<float>(), y = p[1].get<float>();
                EXPECT_FALSE(x > r[0].get<float>() && x < r[2].get<float>() && y > r[1].get<float>() &&
                             y < r[3].get<float>())
                    << eye << m << " under the card " << r.dump();
            }
    }
}

TEST(MuscleCardDriver, ATapElsewhereOrTheCloseControlPutsTheCardAway) {
    MuscleCard c(kScreens[0]);
    const std::string lateral = std::string(kEyes[0]) + "LateralRectus";
    c.tapMuscle(lateral);
    ASSERT_TRUE(c.shown());
    // A tap on the card itself keeps it.
    const json r = c.cardRect();
    c.tap(r[0].get<float>() + 30, r[1].get<float>() + 20);
    EXPECT_TRUE(c.shown());
    // A tap on empty space below the eyes puts it away.
    c.tap(585, 500);
    EXPECT_FALSE(c.shown());
    // So does its close control.
    c.tapMuscle(lateral);
    ASSERT_TRUE(c.shown());
    c.press(std::string(kCard) + "/Close Button");
    EXPECT_FALSE(c.shown());
    // Leaving the muscle view and coming back starts without a card.
    c.tapMuscle(lateral);
    ASSERT_TRUE(c.shown());
    c.press("Canvas/Lerp Targets/Back Button");
    c.ok({{"op", "step"}, {"frames", 120}});
    c.press(c.ok({{"op", "find"}, {"name", "Muscle View Button"}})["paths"][0].get<std::string>());
    c.ok({{"op", "step"}, {"frames", 120}});
    EXPECT_FALSE(c.shown());
}
