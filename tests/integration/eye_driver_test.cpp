// The simulator's scene driven through the automation commands: the eyes' operations, their state
// and their panels.
#include "driver/driver.hpp"
#include "driver_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>

using lv::driver::json;

namespace {

class EyeDriverTest : public testing_support::DriverFixture {
  protected:
    // No frame has run when a test begins. A test that needs what the components do in their first
    // step, such as attaching the panel listeners, must step first.
    void SetUp() override { driver = lv::driver::Driver::create(lv::driver::Options{}); }
    json eye(const std::string& side) { return ok({{"op", "state"}})["eyes"][side]; }
    // Maps an angle of 0 to 360 degrees to a signed one, so that small turns either way lie around
    // zero: 350 becomes -10, while 180 stays 180.
    static float signedAngle(const json& degrees) {
        float a = degrees.get<float>();
        return a > 180 ? a - 360 : a;
    }
};

} // namespace

TEST_F(EyeDriverTest, StateDescribesTheAppBeforeTheFirstFrame) {
    json s = ok({{"op", "state"}});
    EXPECT_EQ(s["mode"], "Regular");
    EXPECT_EQ(s["animating"], false);
    EXPECT_EQ(s["tool"], nullptr);
    // The flags are compared as a whole, so a flag added to the state or dropped from it fails
    // here too.
    EXPECT_EQ(s["flags"], json::parse(R"({"holdingFinger":false,"overUISelectable":false,"overSlider":false,
                                          "spoofEyeLooking":true,"eyeSpoofPosition":[960,540]})"));
    EXPECT_EQ(s["camera"]["zoom"], 10);
    for (const char* side : {"right", "left"}) {
        json e = s["eyes"][side];
        EXPECT_EQ(e["isRightEye"], std::string(side) == "right");
        EXPECT_EQ(e["contractions"].size(), 7u) << side;
        EXPECT_EQ(e["strengths"]["LateralRectus"], 1) << side;
        EXPECT_EQ(e["overreaction"], json({{"horizontal", 0}, {"vertical", 0}, {"oblique", 0}}));
        EXPECT_EQ(e["panel"]["contractionSliders"].size(), 6u) << side;
        // Every panel path names an object of the scene.
        for (auto& [m, path] : e["panel"]["strengthSliders"].items())
            EXPECT_EQ(
                driver->handle({{"op", "get"}, {"path", path}})["object"]["components"].contains("slider"),
                true)
                << side << " " << m;
        // Following the eye's own path must lead to the same eye, so that a script can go from the
        // state to the object.
        EXPECT_EQ(
            driver->handle({{"op", "get"}, {"path", e["path"]}})["object"]["components"]["Eye"]["isRightEye"],
            e["isRightEye"]);
    }
}

TEST_F(EyeDriverTest, AbducensPalsyThroughCallTurnsTheRightEyeInwards) {
    ok({{"op", "step"}, {"frames", 5}});
    json before = eye("right");
    EXPECT_NEAR(signedAngle(before["euler"][1]), 0, 0.5) << "at rest the eye looks at the screen centre";

    // The reply is compared whole: an operation that returns nothing answers with ok alone and has
    // no "result".
    EXPECT_EQ(call("Eye:right", "SetMuscleStrength", {"LateralRectus", 0}), json({{"ok", true}}));
    // No frame has run since the call, so overreaction and strengths must change at once; the
    // eye's rotation is checked only after the frames below.
    json r = eye("right");
    EXPECT_EQ(r["overreaction"]["horizontal"], -0.45);
    EXPECT_EQ(r["strengths"]["LateralRectus"], 0);
    EXPECT_EQ(call("Eye:right", "GetMuscleStrength", {"LateralRectus"})["result"], 0);

    // Once the start-up centring is over the eyes follow a finger: one held at the screen centre.
    ok({{"op", "pointer"}, {"phase", "down"}, {"x", 960}, {"y", 540}});
    ok({{"op", "step"}, {"frames", 5}});
    r = eye("right");
    // The raw angle of an inward turn may read 345 instead of -15, which is why it goes through
    // signedAngle().
    EXPECT_LT(signedAngle(r["euler"][1]), -10) << "the right eye turns towards -x, inwards";
    EXPECT_LT(r["gaze"][0].get<double>(), -0.1);
    json l = eye("left");
    EXPECT_NEAR(signedAngle(l["euler"][1]), 0, 0.5) << "the left eye is not affected";
    EXPECT_EQ(l["overreaction"]["horizontal"], 0);
}

// Asking for 1.5 must store 1, and the opposing muscle gets the negated value, -1. No step runs in
// this test, so the call itself has to update both muscles and the sliders.
TEST_F(EyeDriverTest, ContractionIsClampedAndTheAntagonistOpposes) {
    call("Eye:right", "SetMuscleContraction", {"MedialRectus", 1.5});
    json r = eye("right");
    EXPECT_EQ(r["contractions"]["MedialRectus"], 1);
    EXPECT_EQ(r["contractions"]["LateralRectus"], -1);
    EXPECT_EQ(call("Eye:right", "GetMuscleContraction", {"LateralRectus"})["result"], -1);
    EXPECT_EQ(call("Eye:right", "GetMuscleContraction", {"MedialRectus", true})["result"], 1);
    // The panel's contraction sliders show both muscles.
    json slider = ok({{"op", "get"}, {"path", r["panel"]["contractionSliders"]["LateralRectus"]}});
    EXPECT_EQ(slider["object"]["components"]["slider"]["value"], -1);
    EXPECT_EQ(call("Eye:left", "GetAntagonist", {"SuperiorOblique"})["result"], "InferiorOblique");
    EXPECT_EQ(eye("left")["contractions"]["MedialRectus"], 0) << "the other eye is untouched";
}

// Weakens the muscle through the slider and expects the same -0.45 and strength 0 that
// SetMuscleStrength gives in the palsy test, so both ways must reach the same state.
TEST_F(EyeDriverTest, StrengthSliderOfThePanelWeakensTheMuscle) {
    ok({{"op", "step"}}); // the eye attaches its panel listeners in its set-up
    std::string path = eye("right")["panel"]["strengthSliders"]["LateralRectus"].get<std::string>();
    EXPECT_EQ(ok({{"op", "set"}, {"path", path}, {"value", 0}})["value"], 0);
    EXPECT_EQ(eye("right")["overreaction"]["horizontal"], -0.45);
    EXPECT_EQ(eye("right")["strengths"]["LateralRectus"], 0);
}

// Each bad call must be refused with an error that tells its cause, and the set of them must leave
// the state as it was.
TEST_F(EyeDriverTest, BadEyeCallsAreRefused) {
    json before = ok({{"op", "state"}});
    struct Case {
        json cmd;
        std::string error;
    };
    // Only a fragment of each message is matched. "Eye" alone is ambiguous because there are two;
    // "Null" is a known name but no muscle of this eye, so its error differs from that of the
    // misspelt one.
    const std::vector<Case> cases = {
        {{{"op", "call"}, {"target", "Eye"}, {"method", "ResetEyes"}}, "2 components of class \"Eye\""},
        {{{"op", "call"},
          {"target", "Eye:right"},
          {"method", "SetMuscleStrength"},
          {"args", {"LateralRectis", 0}}},
         "\"LateralRectis\" is not a name of eyeMuscles"},
        {{{"op", "call"}, {"target", "Eye:right"}, {"method", "SetMuscleStrength"}, {"args", {1, 0}}},
         "must be a name of eyeMuscles"},
        {{{"op", "call"}, {"target", "Eye:right"}, {"method", "SetMuscleStrength"}, {"args", {"Null", 0}}},
         "this eye has no muscle Null"},
        {{{"op", "call"}, {"target", "Eye:right"}, {"method", "RotatePartially"}, {"args", {5, 0.5}}},
         "pair number"},
        {{{"op", "call"}, {"target", "Eye:right"}, {"method", "ToggleCranialNerve"}},
         "no operation \"ToggleCranialNerve\""},
        {{{"op", "call"}, {"target", "Eye:middle"}, {"method", "ResetEyes"}},
         "no component of class \"Eye:middle\""},
    };
    for (auto& c : cases) {
        json r = driver->handle(c.cmd);
        // ASSERT rather than EXPECT: a call that succeeded would have no error text for the next
        // line to read.
        ASSERT_EQ(r["ok"], false) << c.cmd.dump();
        EXPECT_NE(r["error"].get<std::string>().find(c.error), std::string::npos)
            << r["error"] << " / " << c.error;
    }
    EXPECT_EQ(ok({{"op", "state"}}), before);
}

TEST_F(EyeDriverTest, ResultsOfTheSolverComeBackAsNumbers) {
    ok({{"op", "step"}});
    json q = call("Eye:right", "RotatePartially", {0, 0})["result"];
    ASSERT_EQ(q.size(), 4u);
    // The rotation comes back as four numbers with the scalar part last. In a unit quaternion a
    // last part of 1 leaves zero for the others, which means no rotation.
    EXPECT_NEAR(q[3].get<double>(), 1, 1e-5);
    // The outer braces are the argument list and the inner ones its single argument, a vector of
    // three numbers.
    json found = call("Eye:right", "CalculateContractness", {{0, 0, 0}})["result"];
    ASSERT_EQ(found.size(), 3u);
    for (auto& v : found) EXPECT_NEAR(v.get<double>(), 0, 0.01);
    // 3 * 3 + 4 * 4 gives 25; with the root taken it would be 5.
    EXPECT_EQ(call("Eye:right", "PointDist", {{0, 0, 0}, {3, 4, 0}})["result"], 25) << "the squared distance";
}
