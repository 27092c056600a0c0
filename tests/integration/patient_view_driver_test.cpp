// The patient's view through the automation commands, driven as a student does: the Examine
// chooser opens it, a finger on its field or on the face moves the gaze, and the `diplopia` op
// reads the two images. Each palsy's images part towards the weak muscle's field and come
// together away from it, with the horizontal, vertical and torsional signs of the clinic.
#include "driver/driver.hpp"
#include "driver_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using lv::driver::json;

namespace {

constexpr const char* kPanel = "Canvas/Patient View/Card";
constexpr const char* kExamine = "Canvas/Lerp Targets/Top Elements/Examine Button";
constexpr const char* kEntry = "Canvas/Examine Chooser/Card/Entries/What the patient sees Button";

class PatientViewTest : public testing_support::DriverFixture {
  protected:
    void SetUp() override {
        lv::driver::Options o;
        o.screenWidth = 1170;
        o.screenHeight = 2532;
        o.pixelRatio = 3;
        driver = lv::driver::Driver::create(o);
        ok({{"op", "step"}});
    }
    void palsy(bool right, const std::string& nerve) {
        ok({{"op", "set"},
            {"path", std::string("Canvas/Lerp Targets/") + (right ? "Right" : "Left") +
                         " Eye Panel/Scroll View/Viewport/Content/Palsies/Palsy Toggles/" + nerve},
            {"value", true}});
        step(2);
    }
    // Through the Examine chooser, as a finger does.
    void open() {
        ok({{"op", "press"}, {"path", kExamine}});
        step(30);
        ok({{"op", "press"}, {"path", kEntry}});
        step(30);
        ASSERT_EQ(ok({{"op", "state"}})["patientView"]["shown"], true);
    }
    // A tap on the field at (u, v), fractions of its width and height: the gaze goes there.
    json lookAt(float u, float v) {
        json r = ok({{"op", "get"}, {"path", std::string(kPanel) + "/Field"}})["object"]["components"]["rect"]["screenRect"];
        const float x = r[0].get<float>() + u * (r[2].get<float>() - r[0].get<float>());
        const float y = r[1].get<float>() + v * (r[3].get<float>() - r[1].get<float>());
        ok({{"op", "pointer"}, {"phase", "down"}, {"x", x}, {"y", y}});
        step();
        ok({{"op", "pointer"}, {"phase", "up"}, {"x", x}, {"y", y}});
        step(3);
        return ok({{"op", "diplopia"}});
    }
    static float apart(const json& d) {
        return std::hypot(d["separation"]["horizontal"].get<float>(), d["separation"]["vertical"].get<float>());
    }
};

TEST_F(PatientViewTest, OpensFromTheExamineChooserAndCloses) {
    EXPECT_EQ(ok({{"op", "state"}})["patientView"]["open"], false);
    open();
    json names = ok({{"op", "semantics"}})["nodes"];
    bool panel = false, close = false, status = false;
    for (const json& n : names) {
        panel = panel || (n["role"] == "panel" && n["name"] == "What the patient sees");
        close = close || (n["name"] == "Close the patient's view" && n.value("cancels", false));
        status = status || (n["role"] == "status" && n["text"].get<std::string>().find("One image") != std::string::npos);
    }
    EXPECT_TRUE(panel && close && status) << names.dump();

    // The card's close button closes it; so does Escape, once opened again.
    ok({{"op", "press"}, {"path", std::string(kPanel) + "/Close Button"}});
    step(30);
    EXPECT_EQ(ok({{"op", "state"}})["patientView"]["open"], false);
    EXPECT_EQ(ok({{"op", "get"}, {"path", kPanel}})["object"]["activeInHierarchy"], false);
    open();
    ok({{"op", "key"}, {"key", "Escape"}});
    step(30);
    EXPECT_EQ(ok({{"op", "state"}})["patientView"]["open"], false);
    EXPECT_EQ(driver->handle({{"op", "diplopia"}, {"eye", "right"}})["ok"], false);
}

// Healthy eyes see one image wherever they look, in both models, whether the gaze moves by the
// field or by a finger on the face; the field sends the gaze where it was tapped.
TEST_F(PatientViewTest, HealthyEyesSeeOneImageEverywhere) {
    open();
    for (const char* model : {"seed", "clinical"}) {
        SCOPED_TRACE(model);
        ok({{"op", "model"}, {"name", model}});
        for (auto [u, v] : {std::pair{0.5f, 0.5f}, {0.85f, 0.8f}, {0.15f, 0.2f}, {0.2f, 0.85f}}) {
            json d = lookAt(u, v);
            EXPECT_EQ(d["single"], true) << d.dump();
            EXPECT_NEAR(d["gaze"][0].get<float>(), (u * 2 - 1) * 40, 1.5f) << d.dump();
            EXPECT_EQ(d["images"]["right"]["position"], d["images"]["left"]["position"]);
            EXPECT_NE(d["caption"].get<std::string>().find("One image"), std::string::npos);
        }
        // A finger dragged across the face: the gaze follows it, still one image.
        const float before = ok({{"op", "diplopia"}})["gaze"][0].get<float>();
        ok({{"op", "drag"}, {"from", {585, 1100}}, {"to", {900, 1000}}, {"frames", 6}});
        json d = ok({{"op", "diplopia"}});
        EXPECT_GT(std::abs(d["gaze"][0].get<float>() - before), 5.f) << d.dump();
        EXPECT_EQ(d["single"], true) << d.dump();
    }
}

// The prism bar's prism before the deviating eye moves its image: base out by the measured
// separation (to the nearest step of the bar) joins the images of a right CN VI palsy, base in
// doubles their distance.
TEST_F(PatientViewTest, APrismBeforeTheDeviatingEyeMovesItsImage) {
    ok({{"op", "model"}, {"name", "clinical"}});
    palsy(true, "CNVI");
    open();
    const float apart = lookAt(0.5f, 0.5f)["separation"]["horizontal"].get<float>();
    ASSERT_GT(apart, 10);
    int power = 0;
    for (int p : {1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 25, 30, 35, 40, 45, 50})
        if (std::abs(float(p) - apart) < std::abs(float(power) - apart)) power = p;
    ok({{"op", "prism"}, {"eye", "right"}, {"pd", power}, {"base", "out"}});
    step(20);
    json d = ok({{"op", "diplopia"}});
    EXPECT_LT(std::abs(d["separation"]["horizontal"].get<float>()), 5) << d.dump();
    ok({{"op", "prism"}, {"eye", "right"}, {"pd", power}, {"base", "in"}});
    step(20);
    d = ok({{"op", "diplopia"}});
    EXPECT_NEAR(d["separation"]["horizontal"].get<float>(), apart + float(power), 0.5f) << d.dump();
}

// One palsied eye, the healthy eye fixing. The field's right is the patient's right.
struct PalsyCase {
    const char* model;
    const char* nerve;
    bool rightEye;
    float towardsU, towardsV; // the weak muscle's field, where the images lie furthest apart
    const char* horizontal;   // in the weak field: "uncrossed", "crossed" or "none"
    int verticalSign;         // of the palsied eye's image from the other: -1 lower, 0 either
    int tiltSign;             // of the palsied eye's image, counter-clockwise positive; 0 either
};

const PalsyCase kPalsies[] = {
    // CN VI: esotropia growing in abduction; uncrossed images.
    {"clinical", "CNVI", true, 0.9f, 0.5f, "uncrossed", 0, 0},
    {"clinical", "CNVI", false, 0.1f, 0.5f, "uncrossed", 0, 0},
    {"seed", "CNVI", true, 0.9f, 0.5f, "uncrossed", 0, 0},
    // CN IV: hypertropia growing in down-gaze to the other side; the palsied eye's image lower and,
    // the eye excyclotorted, incyclotorted: counter-clockwise for a right eye, clockwise for a left.
    {"clinical", "CNIV", true, 0.15f, 0.15f, "none", -1, 1},
    {"clinical", "CNIV", false, 0.85f, 0.15f, "none", -1, -1},
    // CN III: exotropia growing in adduction; crossed images.
    {"clinical", "CNIIIFullNoPup", true, 0.1f, 0.5f, "crossed", 0, 0},
};

class PalsyImages : public PatientViewTest, public ::testing::WithParamInterface<PalsyCase> {};

TEST_P(PalsyImages, PartTowardsTheWeakMuscleAndJoinAway) {
    const PalsyCase c = GetParam();
    ok({{"op", "model"}, {"name", c.model}});
    palsy(c.rightEye, c.nerve);
    open();
    json towards = lookAt(c.towardsU, c.towardsV);
    json away = lookAt(1 - c.towardsU, 1 - c.towardsV);
    json middle = lookAt(0.5f, 0.5f);
    EXPECT_EQ(towards["single"], false) << towards.dump();
    EXPECT_EQ(towards["falseImage"], c.rightEye ? "right" : "left");
    EXPECT_GT(apart(towards), apart(middle) + 2) << towards.dump() << "\n" << middle.dump();
    EXPECT_GT(apart(middle), apart(away) + 2) << middle.dump() << "\n" << away.dump();
    EXPECT_EQ(towards["horizontal"], c.horizontal) << towards.dump();
    const json& palsied = towards["images"][c.rightEye ? "right" : "left"];
    const json& other = towards["images"][c.rightEye ? "left" : "right"];
    if (c.verticalSign)
        EXPECT_LT(c.verticalSign * (other["position"][1].get<float>() - palsied["position"][1].get<float>()), -1.f)
            << towards.dump();
    if (c.tiltSign) EXPECT_GT(c.tiltSign * palsied["tilt"].get<float>(), 1.f) << towards.dump();
    // The uncrossed images keep each to its own eye's side, the crossed ones swap.
    const float rightOfLeft = towards["images"]["right"]["position"][0].get<float>() -
                              towards["images"]["left"]["position"][0].get<float>();
    if (std::string(c.horizontal) == "uncrossed") EXPECT_GT(rightOfLeft, 0.5f);
    if (std::string(c.horizontal) == "crossed") EXPECT_LT(rightOfLeft, -0.5f);
}

INSTANTIATE_TEST_SUITE_P(Palsies, PalsyImages, ::testing::ValuesIn(kPalsies), [](const auto& info) {
    const PalsyCase& c = info.param;
    return std::string(c.model) + "_" + c.nerve + (c.rightEye ? "_right" : "_left");
});

} // namespace
