// The feedback panel, the light groups and the credits roll in the simulator's scene, driven
// through the automation commands: presses on the panel's controls, the scripted HTTP client,
// the key-value store, the local clock, the URL opener and the network switch.
#include "driver/driver.hpp"
#include "driver_fixture.hpp"

#include <gtest/gtest.h>

#include <string>

using lv::driver::json;

namespace {

// Drives the feedback form, the light blending and the credits through JSON commands, and judges
// them by what the driver reports back: component fields, recorded requests, stored values, opened
// links and log lines. SetUp gives each test a new driver, so the panel and the stored date start
// over. A sent form waits in the request list until the test answers it by id, and a step follows
// before the effect of that answer is read.
constexpr const char* kPanel = "Canvas/Feedback Panel";
constexpr const char* kField = "Canvas/Feedback Panel/Valid/Comment Field";
constexpr const char* kSend = "Canvas/Feedback Panel/Valid/Send Button";
constexpr const char* kUrl = "https://feedback.lorvane.app/api/games/send_feedback";

class OverlaysDriverTest : public testing_support::DriverFixture {
  protected:
    // Replaces the driver, so a test may call it again to start over with a new scene, as the
    // address test does for each address.
    void SetUp() override {
        driver = lv::driver::Driver::create(lv::driver::Options{});
        ok({{"op", "step"}, {"frames", 3}});
    }
    json panel() { return ok({{"op", "get"}, {"path", kPanel}})["object"]["components"]["FeedbackPanel"]; }
    json kv() { return ok({{"op", "kv"}, {"key", "Last Feedback"}})["value"]; }
    json requests() { return ok({{"op", "http"}})["requests"]; }
    void clock(const char* local) { ok({{"op", "clock"}, {"local", local}}); }
    void press(const std::string& path) { ok({{"op", "press"}, {"path", path}}); }
    // Opens the panel from the top bar, rates and writes through the controls.
    void fillForm(int stars, const std::string& comment) {
        press("Canvas/Lerp Targets/Top Elements/Feedback Button");
        // A failed ASSERT returns from this helper only, and the calling test goes on. The form
        // shows only when the network is reachable, no feedback was stored for the current day and
        // no failure notice is waiting.
        ASSERT_EQ(panel()["form"], true) << panel().dump();
        press(std::string(kPanel) + "/Valid/Stars/Star " + std::to_string(stars));
        ok({{"op", "set"}, {"path", kField}, {"value", comment}});
    }
    bool logHas(const std::string& part) {
        const json lines = ok({{"op", "log"}})["lines"];
        for (auto& l : lines)
            if (l["text"].get<std::string>().find(part) != std::string::npos) return true;
        return false;
    }
};

} // namespace

TEST_F(OverlaysDriverTest, FeedbackIsSentOnceADayAsAnEncodedForm) {
    EXPECT_EQ(kv(), "01/01/2018");
    // One minute before midnight, so that the later move to 00:00 shows that the calendar day
    // counts and not 24 hours since the last sending.
    clock("2026-12-29T23:59:00");
    fillForm(4, "Great & simple = fun\nThanks");
    EXPECT_EQ(panel()["rating"], 4);
    EXPECT_EQ(panel()["submitShown"], true);
    press(kSend);

    json list = requests();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["method"], "POST");
    EXPECT_EQ(list[0]["url"], kUrl);
    // Form encoding: a space becomes +, a line break %0A, and & and = inside the comment are
    // escaped so that they cannot split the body into further fields. The rating follows the
    // comment after an empty line.
    EXPECT_EQ(list[0]["body"], "to=feedback%40lorvane.app&subject=Lorvane+feedback"
                               "&body=Great+%26+simple+%3D+fun%0AThanks%0A%0ARating%3A+4%2F5");
    // The panel closes on sending, before any reply has come, and the rating moves to
    // previousRating.
    EXPECT_EQ(panel()["open"], false);
    EXPECT_EQ(panel()["previousRating"], 4);
    EXPECT_EQ(kv(), "01/01/2018") << "stored once the server has it";

    ok({{"op", "http.reply"}, {"id", list[0]["id"]}, {"status", 200}, {"body", "ok"}});
    step();
    // The date is stored as month/day/year, once the reply has come in and a frame has run.
    EXPECT_EQ(kv(), "12/29/2026");

    // Still the same day, so the panel opens with a notice in place of the form. It is closed
    // again so that the next opening decides afresh.
    call("FeedbackPanel", "OpenFeedbackScreen");
    EXPECT_EQ(panel()["notice"], "Please wait a bit longer before submitting feedback again.");
    EXPECT_EQ(panel()["form"], false);
    call("FeedbackPanel", "CloseFeedbackScreen");

    clock("2026-12-30T00:00:00");
    call("FeedbackPanel", "OpenFeedbackScreen");
    EXPECT_EQ(panel()["form"], true) << "a new day from midnight";
    EXPECT_EQ(requests().size(), 1u);
}

TEST_F(OverlaysDriverTest, OfflineShowsTheNoticeAndSendsNothing) {
    ok({{"op", "network"}, {"reachable", false}});
    press("Canvas/Lerp Targets/Top Elements/Feedback Button");
    EXPECT_EQ(panel()["notice"], "Not connected to the internet. Please try again later.");
    EXPECT_EQ(panel()["form"], false);
    // These calls go to the component directly, past the hidden form, to show that sending itself
    // also refuses while offline.
    call("FeedbackPanel", "SetRating", {5});
    ok({{"op", "set"}, {"path", kField}, {"value", "offline words"}});
    call("FeedbackPanel", "SendFeedback");
    EXPECT_TRUE(requests().empty());
    EXPECT_EQ(kv(), "01/01/2018");
    EXPECT_EQ(panel()["notice"], "Not connected to the internet. Please try again later.");
}

TEST_F(OverlaysDriverTest, ANetworkErrorWaitsForTheNextOpeningAndKeepsTheComment) {
    clock("2026-05-04T10:00:00");
    fillForm(2, "Slow on my phone");
    press(kSend);
    json list = requests();
    ASSERT_EQ(list.size(), 1u);
    // Meanwhile the student went on to the muscle view.
    press(ok({{"op", "find"}, {"name", "Muscle View Button"}})["paths"][0].get<std::string>());
    step(60);
    // An error in place of a status plays a connection that failed, as opposed to a server that
    // answered.
    ok({{"op", "http.reply"}, {"id", list[0]["id"]}, {"error", "Connection timed out"}});
    step();
    EXPECT_TRUE(logHas("Connection timed out"));
    EXPECT_EQ(kv(), "01/01/2018");
    EXPECT_EQ(panel()["open"], false) << "a late failure opens nothing over the muscle view";
    EXPECT_EQ(ok({{"op", "state"}})["mode"], "MuscleView");
    press(ok({{"op", "find"}, {"name", "Back Button"}})["paths"][0].get<std::string>());
    step(60);

    press("Canvas/Lerp Targets/Top Elements/Feedback Button");
    // The failure is kept until the panel is next opened, and its notice then comes before the
    // form. Closing and opening once more brings the form back, with comment and rating intact.
    EXPECT_EQ(panel()["notice"],
              "Your feedback could not be sent. Please try again later, or write us an e-mail.");
    // The mail link carries what could not be sent.
    press(std::string(kPanel) + "/Card/Mail Button");
    EXPECT_EQ(ok({{"op", "opened"}})["urls"],
              json::array({"mailto:feedback@lorvane.app?subject=Lorvane%20feedback"
                           "&body=Slow%20on%20my%20phone%0D%0A%0D%0ARating%3A%202%2F5"}));

    press(std::string(kPanel) + "/Card/Close Button");
    EXPECT_EQ(panel()["open"], false);
    press("Canvas/Lerp Targets/Top Elements/Feedback Button");
    EXPECT_EQ(panel()["form"], true) << "no date was stored, so the form opens again";
    EXPECT_EQ(ok({{"op", "get"}, {"path", kField}})["object"]["components"]["textInput"]["text"],
              "Slow on my phone");
    EXPECT_EQ(panel()["rating"], 2);
}

TEST_F(OverlaysDriverTest, AServerAddressWithoutAPlainHostIsRefusedWithALogLine) {
    // In turn: no host at all, a colon with no port after it, and a scheme other than https.
    for (const char* address : {"https://", "https://feedback.lorvane.app:", "http://feedback.lorvane.app"}) {
        SCOPED_TRACE(address);
        SetUp();
        call("FeedbackPanel", "setFeedbackServerAddress", {address});
        fillForm(4, "Nice");
        press(kSend);
        EXPECT_TRUE(requests().empty());
        EXPECT_TRUE(logHas("is not of the form https://host"));
        EXPECT_EQ(panel()["notice"],
                  "Your feedback could not be sent. Please try again later, or write us an e-mail.");
        // The driver must still run a frame after the refusal.
        EXPECT_EQ(ok({{"op", "step"}})["ok"], true);
    }
}

TEST_F(OverlaysDriverTest, TheMailLinkIsPercentEncoded) {
    fillForm(5, "Hi & bye\nsee you");
    press(std::string(kPanel) + "/Card/Mail Button");
    // The mail link is encoded differently from the posted form: a space becomes %20 and a line
    // break %0D%0A. The & of the comment becomes %26, since a bare one would start a new field of
    // the link.
    EXPECT_EQ(ok({{"op", "opened"}})["urls"],
              json::array({"mailto:feedback@lorvane.app?subject=Lorvane%20feedback"
                           "&body=Hi%20%26%20bye%0D%0Asee%20you%0D%0A%0D%0ARating%3A%205%2F5"}));
    EXPECT_TRUE(requests().empty());
}

TEST_F(OverlaysDriverTest, AMalformedStoredDateCountsAsNone) {
    // Year first with dashes does not match the month/day/year form in which the panel stores its
    // date, and the form must open all the same.
    ok({{"op", "kv.set"}, {"key", "Last Feedback"}, {"value", "2026-12-29"}});
    clock("2027-02-03T08:30:00");
    fillForm(3, "ok");
    press(kSend);
    // The reply names no status and has an empty body, and the date is still expected to be
    // stored.
    ok({{"op", "http.reply"}, {"id", requests()[0]["id"]}, {"body", ""}});
    step();
    EXPECT_EQ(kv(), "02/03/2027");
}

TEST_F(OverlaysDriverTest, LightGroupsBlendThroughTheDriver) {
    json lights = ok({{"op", "state"}})["lights"];
    ASSERT_EQ(lights.size(), 3u);
    for (auto& v : lights["Muscle View"]) EXPECT_EQ(v, 0);
    for (auto& v : lights["Pupils"]) EXPECT_EQ(v, 0);
    // Kept as a copy, because lights is overwritten by later reads and the starting intensities
    // serve as the measure for the blend.
    const json lit = lights["Default"];
    ASSERT_FALSE(lit.empty());

    json stored = ok({{"op", "get"}, {"path", "Lights"}})["object"]["components"]["LightLerper"];
    EXPECT_EQ(stored["registered"], true);
    EXPECT_EQ(stored["groups"][1]["name"], "Muscle View");
    const json target = stored["groups"][1]["lights"];

    call("LightLerper", "LerpBetweenGroups", {"Default", "Muscle View", false});
    // Four frames of 0.25 s make 1 s, and both groups are then half way: the blend takes 2 s, with
    // Default falling from its full values while Muscle View rises to its stored ones.
    ok({{"op", "step"}, {"frames", 4}, {"dt", 0.25}});
    lights = ok({{"op", "state"}})["lights"];
    for (size_t i = 0; i < lit.size(); ++i)
        EXPECT_NEAR(lights["Default"][i].get<double>(), lit[i].get<double>() * 0.5, 1e-5);
    for (size_t i = 0; i < target.size(); ++i)
        EXPECT_NEAR(lights["Muscle View"][i].get<double>(), target[i]["intensity"].get<double>() * 0.5, 1e-5);
    // Five more frames bring the total to 2.25 s, past the end of the blend. The exact comparisons
    // below hold only if it stops at its end values and does not overshoot.
    ok({{"op", "step"}, {"frames", 5}, {"dt", 0.25}});
    lights = ok({{"op", "state"}})["lights"];
    for (auto& v : lights["Default"]) EXPECT_EQ(v, 0);
    for (size_t i = 0; i < target.size(); ++i) EXPECT_EQ(lights["Muscle View"][i], target[i]["intensity"]);

    // The second group is given as a number where a name is needed, and the reply must report
    // failure.
    json bad = driver->handle({{"op", "call"},
                               {"target", "LightLerper"},
                               {"method", "LerpBetweenGroups"},
                               {"args", {"Default", 3, false}}});
    EXPECT_EQ(bad["ok"], false);
}

TEST_F(OverlaysDriverTest, TheCreditsRollAndRestartFromTheTop) {
    const std::string path = "Canvas/Credits Panel/Scroll View";
    // Reads the component anew on each call, so the checks below see the state after the latest
    // command.
    auto roll = [&] { return ok({{"op", "get"}, {"path", path}})["object"]["components"]["AutoScrollView"]; };
    EXPECT_EQ(roll()["bigEnoughToScroll"], true) << "the credits are taller than the view";
    ok({{"op", "step"}, {"frames", 50}, {"dt", 0.25}}); // 1 s fade-in, 5 s rest, then scrolling
    EXPECT_EQ(roll()["currentState"], "Scrolling");
    // The frames add up to 12.5 s, which leaves about 6.5 s of scrolling after the fade-in and the
    // rest. The vertical position is 1 at the top and falls as the credits roll.
    EXPECT_LT(roll()["position"][1].get<double>(), 1);
    call("AutoScrollView", "ResetScollView");
    // No step runs between the reset and these checks, so the call itself must restore both the
    // state and the position.
    EXPECT_EQ(roll()["currentState"], "FadingIn");
    EXPECT_EQ(roll()["position"], json::array({1, 1}));
}
