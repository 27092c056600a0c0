// The lid pose, blinks, the wink, the blink switches and breathing in the built scene.
#include "built_scene.hpp"

#include "app/feedback_rating.hpp"
#include "app/toast_manager.hpp"
#include "engine/render_data.hpp"
#include "engine/ui/graphics.hpp"

#include <functional>

using app::Eye;
using app::GameManager;
using M = app::eyeMuscles;
using N = app::cranialNerves;
using testing_support::BuiltScene;
using testing_support::kFrame;

namespace {

float levator(const Eye& e) {
    return e.GetMuscleContraction(M::Levator);
}
float lidAngle(const Eye& e) {
    return lv::signedAngle(e.eyelid->eulerAngles().x);
}
// The levator's share of the lid's angle, without the share of the gaze.
float closure(const Eye& e) {
    return e.LidClosureNow();
}

// Steps until `done` holds or `seconds` have passed; returns whether it held.
bool stepUntil(BuiltScene& s, float seconds, const std::function<bool()>& done) {
    for (int i = 0; i < int(seconds / kFrame) + 1; ++i) {
        if (done()) return true;
        s.step();
    }
    return done();
}

// The rating is class-wide; each test that sets it puts it back.
struct Rating {
    explicit Rating(int r) { app::FeedbackRating::previousRating = r; }
    ~Rating() { app::FeedbackRating::previousRating = 0; }
};

} // namespace

TEST(EyeLid, PoseFollowsTheLevatorAndTheForcedOpenFlag) {
    struct Case {
        float strength, contraction;
        bool forceOpen;
        float angle;
    };
    const Case cases[] = {
        {1, -1, false, 0},    {1, 0, false, 30},  {1, -0.5f, false, 15}, {0.5f, -1, false, 15},
        {0.7f, -1, false, 9}, {0, -1, false, 30}, {0, -1, true, 0},      {1, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "s " << c.strength << ", c " << c.contraction << ", forced " << c.forceOpen);
        BuiltScene s;
        s.right->ShouldEyesBlink(false); // the clock must not blink in between
        for (Eye* e : {s.right, s.left}) {
            e->SetMuscleStrength(M::Levator, c.strength);
            e->SetMuscleContraction(M::Levator, c.contraction);
            e->forceEyelidOpen = c.forceOpen;
        }
        s.step();
        EXPECT_NEAR(lidAngle(*s.right), c.angle, 1e-3f);
        EXPECT_NEAR(lidAngle(*s.left), c.angle, 1e-3f);
    }
}

TEST(EyeLid, PartialOculomotorPalsyDropsTheLidAndTheRaiseToggleOpensIt) {
    BuiltScene s;
    s.right->ShouldEyesBlink(false);
    BuiltScene::palsyToggle(*s.right, N::CNIIIPartialNoPup)->setIsOn(true);
    s.step();
    EXPECT_NEAR(closure(*s.right), 9, 1e-3f);
    EXPECT_NEAR(closure(*s.left), 0, 1e-3f);
    // The palsied eye looks down and out; its lid rides down with it on top of the droop.
    EXPECT_NEAR(lidAngle(*s.right), s.right->LidAngleNow(), 1e-3f);
    EXPECT_GT(lidAngle(*s.right), 9);

    auto* raise = BuiltScene::raiseEyelid(*s.right)->getComponent<lv::Toggle>();
    raise->setIsOn(true); // bound to ToggleRaisedEyelid
    EXPECT_TRUE(s.right->forceEyelidOpen);
    s.step();
    EXPECT_NEAR(closure(*s.right), 0, 1e-3f);
    raise->setIsOn(false);
    s.step();
    EXPECT_NEAR(closure(*s.right), 9, 1e-3f);

    raise->setIsOn(true);
    BuiltScene::palsyToggle(*s.right, N::CNIIIPartialNoPup)->setIsOn(false);
    EXPECT_FALSE(s.right->forceEyelidOpen);
    s.step();
    EXPECT_NEAR(closure(*s.right), 0, 1e-3f); // levator back at -1
}

// The first blink comes in the first frame at or after the drawn pause; a seed fixes it.
TEST(EyeBlink, FirstBlinkFollowsTheSeededPauseAndSweepsBothLids) {
    struct Run {
        float interval, blinkAt;
    };
    auto run = [](uint32_t seed) {
        BuiltScene s(false);
        s.world.random.seed(seed);
        s.step();
        Run r{s.right->chosenBlinkInterval, -1};
        EXPECT_GE(r.interval, s.right->minBlinkInterval);
        EXPECT_LE(r.interval, s.right->maxBlinkInterval);
        EXPECT_TRUE(stepUntil(s, 7, [&] { return bool(s.right->previousRoutine); }));
        r.blinkAt = float(s.world.clock.time);
        EXPECT_GE(r.blinkAt, r.interval);
        EXPECT_LT(r.blinkAt - kFrame, r.interval);
        EXPECT_FLOAT_EQ(s.right->lastBlink, r.blinkAt);
        EXPECT_TRUE(s.left->previousRoutine);

        // Down to 30 degrees a quarter second in, open again after half a second.
        float deepest = 0;
        for (int i = 0; i < 20; ++i) {
            s.step();
            deepest = std::max(deepest, std::min(lidAngle(*s.right), lidAngle(*s.left)));
        }
        EXPECT_GT(deepest, 28);
        EXPECT_FLOAT_EQ(levator(*s.right), -1);
        EXPECT_FLOAT_EQ(levator(*s.left), -1);
        EXPECT_FALSE(s.right->previousRoutine);
        EXPECT_FALSE(s.left->previousRoutine);
        return r;
    };
    Run a = run(3), b = run(3), c = run(11);
    EXPECT_EQ(a.interval, b.interval);
    EXPECT_EQ(a.blinkAt, b.blinkAt);
    EXPECT_NE(a.interval, c.interval);
}

TEST(EyeBlink, TheRightEyesSwitchStopsBothEyesButNotAWink) {
    BuiltScene s;
    s.right->disableBlinking = true;
    s.left->disableBlinking = false;
    bool moved = false;
    for (int i = 0; i < 300; ++i) { // 10 s
        s.step();
        moved |= levator(*s.right) != -1 || levator(*s.left) != -1;
    }
    EXPECT_FALSE(moved);

    Eye::performWink = true;
    s.step(3);
    EXPECT_GT(levator(*s.right), -1);
    EXPECT_FLOAT_EQ(levator(*s.left), -1);
    EXPECT_FALSE(Eye::performWink);
}

// A wink closes the right lid over 0.375 s, holds it 0.3 s while the rating's effect plays, and
// opens it over 0.375 s.
TEST(EyeBlink, WinkPlaysTheEffectOfTheLastRating) {
    struct Case {
        int rating;
        bool good;
    };
    const Case cases[] = {{3, true}, {5, true}, {2, false}, {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rating " << c.rating);
        BuiltScene s; // building the scene starts with no rating
        Rating rating(c.rating);
        ASSERT_NE(s.right->goodReview, nullptr);
        ASSERT_NE(s.right->badReview, nullptr);
        EXPECT_EQ(s.left->goodReview, nullptr);
        Eye::performWink = true;
        s.step();
        const double start = s.world.clock.time;
        EXPECT_FLOAT_EQ(s.right->blinkTime, 0.75f);

        double closedAt = -1, openedAt = -1;
        for (int i = 0; i < 60 && openedAt < 0; ++i) {
            s.step();
            if (closedAt < 0 && levator(*s.right) == 0) closedAt = s.world.clock.time;
            if (closedAt >= 0 && levator(*s.right) == -1) openedAt = s.world.clock.time;
            EXPECT_FLOAT_EQ(levator(*s.left), -1);
        }
        ASSERT_GE(closedAt, 0);
        ASSERT_GE(openedAt, 0);
        EXPECT_NEAR(closedAt - start, 0.375, 2 * kFrame);
        EXPECT_NEAR(openedAt - closedAt, 0.675, 3 * kFrame);
        EXPECT_EQ(s.right->goodReview->isPlaying(), c.good);
        EXPECT_EQ(s.right->badReview->isPlaying(), !c.good);
        EXPECT_FALSE(s.right->previousRoutine);
    }
}

TEST(EyeBlink, WinkWithTheLidForcedOpenRunsButTheLidStaysOpen) {
    BuiltScene s;
    Rating rating(4);
    s.right->forceEyelidOpen = true;
    Eye::performWink = true;
    s.step(8);
    EXPECT_GT(levator(*s.right), -1);
    EXPECT_NEAR(lidAngle(*s.right), 0, 1e-3f);
    s.step(10);
    EXPECT_TRUE(s.right->goodReview->isPlaying());
}

TEST(EyeBlink, BlinkSkipsAnEyeWhoseLidIsForcedOpen) {
    for (bool rightForced : {false, true}) {
        SCOPED_TRACE(rightForced ? "right forced open" : "left forced open");
        BuiltScene s;
        s.right->ShouldEyesBlink(false);
        Eye& forced = rightForced ? *s.right : *s.left;
        Eye& other = rightForced ? *s.left : *s.right;
        forced.forceEyelidOpen = true;
        s.right->Blink();
        s.step(4);
        EXPECT_FLOAT_EQ(levator(forced), -1);
        EXPECT_FALSE(forced.previousRoutine);
        EXPECT_GT(levator(other), -1);
    }
}

TEST(EyeBlink, ToggleBlinkingMidBlinkReopensAndReports) {
    BuiltScene s;
    lv::Image* icon = s.world.findByName("Blink")->getComponent<lv::Image>();
    s.right->Blink();
    s.step(3);
    ASSERT_GT(levator(*s.right), -1);
    ASSERT_LT(levator(*s.right), 0);
    s.world.log.clear();

    s.right->ToggleBlinking();
    EXPECT_TRUE(s.right->disableBlinking);
    EXPECT_FLOAT_EQ(s.right->lastBlink, float(s.world.clock.time));
    EXPECT_FLOAT_EQ(levator(*s.right), 0); // the lid jumps down...
    EXPECT_EQ(icon->color, s.right->blinkIconDisabled);
    EXPECT_LT(icon->color.a, s.right->blinkIconEnabled.a);
    auto* toasts = app::ToastManager::singleton;
    ASSERT_NE(toasts, nullptr);
    ASSERT_NE(toasts->spawnedToast, nullptr);
    EXPECT_EQ(toasts->spawnedToast->parent()->name, "Lerp Targets");
    EXPECT_EQ(toasts->spawnedToast->find("Message")->getComponent<lv::Text>()->text, "Blinking disabled");

    EXPECT_TRUE(stepUntil(s, 0.5f, [&] { return !s.right->previousRoutine; })); // ...and reopens
    EXPECT_FLOAT_EQ(levator(*s.right), -1);
    EXPECT_LE(s.world.clock.time, 0.1 + 0.25 + 2 * kFrame + 0.1);
    ASSERT_FALSE(s.world.log.lines().empty());
    EXPECT_EQ(s.world.log.lines().back().text, "Done opening eye");

    // Outside a blink: the flag, the icon and the toast only.
    s.world.log.clear();
    s.right->ToggleBlinking();
    EXPECT_FALSE(s.right->disableBlinking);
    EXPECT_FALSE(s.right->previousRoutine);
    EXPECT_EQ(icon->color, s.right->blinkIconEnabled);
    EXPECT_EQ(toasts->spawnedToast->find("Message")->getComponent<lv::Text>()->text, "Blinking enabled");
    s.step(10);
    EXPECT_FLOAT_EQ(levator(*s.right), -1);
    EXPECT_TRUE(s.world.log.lines().empty());
}

TEST(EyeBlink, BlinkButtonReachesTheRightEye) {
    BuiltScene s;
    auto* button = s.world.findByName("Blink")->getComponentInParent<lv::Button>();
    ASSERT_NE(button, nullptr);
    button->onClick.invoke();
    EXPECT_TRUE(s.right->disableBlinking);
    EXPECT_FALSE(s.left->disableBlinking);
}

// ShouldEyesBlink renews nothing: a pause that ran out while blinking was off ends at once.
TEST(EyeBlink, ShouldEyesBlinkKeepsThePauseAndTheIcon) {
    BuiltScene s;
    lv::Image* icon = s.world.findByName("Blink")->getComponent<lv::Image>();
    const lv::Color colour = icon->color;
    const float last = s.right->lastBlink, interval = s.right->chosenBlinkInterval;
    for (Eye* e : {s.right, s.left}) e->ShouldEyesBlink(false);
    EXPECT_TRUE(s.right->disableBlinking);
    s.step(int(7 / kFrame));
    EXPECT_FALSE(s.right->previousRoutine);
    EXPECT_EQ(s.right->lastBlink, last);
    EXPECT_EQ(s.right->chosenBlinkInterval, interval);

    for (Eye* e : {s.right, s.left}) e->ShouldEyesBlink(true);
    EXPECT_FALSE(s.right->disableBlinking);
    s.step();
    EXPECT_TRUE(s.right->previousRoutine);
    EXPECT_TRUE(s.left->previousRoutine);
    EXPECT_EQ(icon->color, colour);
}

// The head's parent rises by nearly two thirds of 0.005 in a 4-second inhale, sinks in the exhale,
// then rests; in the muscle view no new half-breath begins.
TEST(EyeBreathing, TheHeadRootRisesAndSinks) {
    BuiltScene s;
    lv::GameObject* head = s.world.find("Head Root");
    ASSERT_EQ(&s.manager->head->gameObject(), s.world.find("Head Root/Head"));
    float previous = head->position().y;
    for (int i = 0; i < 115; ++i) {
        s.step();
        EXPECT_GE(head->position().y, previous);
        previous = head->position().y;
    }
    EXPECT_NEAR(previous, 0.005f * 0.63f, 0.0003f);
    s.step(int(4 / kFrame));
    const float low = head->position().y;
    EXPECT_LT(low, previous * 0.5f);
    s.step(6); // into the rest after the exhale
    const float resting = head->position().y;
    s.step(int(3.5f / kFrame));
    EXPECT_EQ(head->position().y, resting);
}

TEST(EyeBreathing, WaitsWhileTheMuscleViewIsShown) {
    BuiltScene s(false);
    s.manager->currentMode = GameManager::gameMode::MuscleView;
    s.step(60);
    lv::GameObject* head = s.world.find("Head Root");
    EXPECT_EQ(head->position().y, 0);
    s.manager->currentMode = GameManager::gameMode::Regular;
    s.step(30);
    EXPECT_GT(head->position().y, 0);
}
