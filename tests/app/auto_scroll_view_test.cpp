// AutoScrollView: the cycle's states and their timing, the fades, the content-size rule, the
// pause and the reset, on a scroll view of its own. Timings are chosen to be exact in binary
// (frames of 0.25 s, a scroll of 1/32 per frame), so every state change falls on a known frame.
#include "app/auto_scroll_view.hpp"
#include "engine/ui/fading_group.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_view.hpp"
#include "engine/world.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using app::AutoScrollView;
using State = AutoScrollView::states;

namespace {

constexpr float kDt = 0.25f;

struct Rig {
    lv::World world;
    lv::ScrollView* view = nullptr;
    lv::FadingGroup* group = nullptr;
    lv::RectTransform* content = nullptr;
    AutoScrollView* roll = nullptr;

    explicit Rig(float contentHeight = 1000) {
        lv::GameObject* o = world.createRoot("Scroll View");
        auto* rect = o->addComponent<lv::RectTransform>();
        rect->setAnchors({0, 0}, {0, 0});
        rect->setOffsets({0, 0}, {300, 500});
        lv::GameObject* viewport = o->createChild("Viewport");
        viewport->addComponent<lv::RectTransform>();
        content = viewport->createChild("Content")->addComponent<lv::RectTransform>();
        content->setAnchors({0, 1}, {1, 1});
        content->pivot = {0.5f, 1};
        setHeight(contentHeight);
        view = o->addComponent<lv::ScrollView>();
        view->viewport = viewport->getComponent<lv::RectTransform>();
        view->content = content;
        group = o->addComponent<lv::FadingGroup>();
        roll = o->addComponent<AutoScrollView>();
        roll->pixelHeight = 500;
        roll->scrollSpeed = 0.125f;
        world.awakePending();
    }
    void setHeight(float h) { content->setOffsets({0, -h}, {0, 0}); }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.step(kDt);
    }
    // Steps until the state differs from `s` (at most `limit` frames); the frame time then.
    double stepWhile(State s, int limit = 400) {
        for (int i = 0; i < limit && roll->currentState == s; ++i) step();
        return world.clock.time;
    }
};

} // namespace

TEST(AutoScrollView, OneCycleRunsItsStatesOnTime) {
    Rig r;
    // The frame time at which each state is left (the next one acts from the next frame).
    const std::vector<std::pair<State, double>> cycle = {
        {State::FadingIn, 1},         // opacity time / fadeTime reaches 1
        {State::WaitingToScroll, 6},  // + scrollDelay
        {State::Scrolling, 14},       // 32 frames of 1/32
        {State::WaitingForFade, 19},  // + fadeDelay
        {State::FadingOut, 20},       // + fadeTime
        {State::WaitingToFadeIn, 22}, // + endDelay
        {State::FadingIn, 23},        // + fadeTime
    };
    for (auto [state, leaves] : cycle) {
        SCOPED_TRACE(app::toString(state));
        ASSERT_EQ(r.roll->currentState, state);
        EXPECT_DOUBLE_EQ(r.stepWhile(state), leaves);
    }
    EXPECT_EQ(r.roll->currentState, State::WaitingToScroll);
}

TEST(AutoScrollView, FadesAndScrollAreLinearAndTheJumpHappensWhileInvisible) {
    Rig r;
    r.step();
    EXPECT_FLOAT_EQ(r.group->alpha, 0.25f) << "the first fade-in counts from the start of the app";
    r.stepWhile(State::FadingIn);
    r.stepWhile(State::WaitingToScroll);
    r.step(8);
    EXPECT_FLOAT_EQ(r.view->normalizedPosition().y, 0.75f);
    EXPECT_FLOAT_EQ(r.view->normalizedPosition().x, 0) << "x is left alone";
    r.stepWhile(State::Scrolling);
    EXPECT_EQ(r.view->normalizedPosition().y, 0);
    r.stepWhile(State::WaitingForFade);
    r.step(2);
    EXPECT_FLOAT_EQ(r.group->alpha, 0.5f);
    EXPECT_EQ(r.view->normalizedPosition().y, 0) << "still at the bottom while fading";
    r.stepWhile(State::FadingOut);
    EXPECT_EQ(r.group->alpha, 0);
    EXPECT_EQ(r.view->normalizedPosition(), (lv::Vec2{1, 1}));
    EXPECT_EQ(r.roll->timeWaited, 0);
}

TEST(AutoScrollView, ShortContentWaitsUntilItGrows) {
    Rig r(500); // no taller than pixelHeight
    r.step(40);
    EXPECT_EQ(r.roll->currentState, State::WaitingToScroll);
    EXPECT_FALSE(r.roll->bigEnoughToScroll);
    EXPECT_EQ(r.view->normalizedPosition().y, 1);
    r.setHeight(501);
    r.step();
    EXPECT_TRUE(r.roll->bigEnoughToScroll);
    EXPECT_EQ(r.roll->currentState, State::Scrolling)
        << "the delay has long passed: scrolling starts in that frame";
}

TEST(AutoScrollView, PauseFreezesEverything) {
    Rig r;
    r.step(2);
    r.roll->pauseScrolling = true;
    r.setHeight(100);
    const float alpha = r.group->alpha;
    r.step(40);
    EXPECT_EQ(r.roll->currentState, State::FadingIn);
    EXPECT_EQ(r.group->alpha, alpha);
    EXPECT_TRUE(r.roll->bigEnoughToScroll) << "not recomputed while paused";
}

TEST(AutoScrollView, ResetStartsAFadeInAtTheTop) {
    for (State from : {State::Scrolling, State::WaitingToFadeIn}) {
        SCOPED_TRACE(app::toString(from));
        Rig r;
        while (r.roll->currentState != from) r.step();
        r.step(4);
        const double resetAt = r.world.clock.time;
        r.roll->ResetScollView();
        EXPECT_EQ(r.view->normalizedPosition(), (lv::Vec2{1, 1}));
        EXPECT_EQ(r.roll->currentState, State::FadingIn);
        EXPECT_EQ(r.roll->fadeStartTime, float(resetAt));
        r.step();
        EXPECT_FLOAT_EQ(r.group->alpha, 0.25f) << "transparent at once, then fading in";
        EXPECT_DOUBLE_EQ(r.stepWhile(State::FadingIn), resetAt + 1);
        EXPECT_DOUBLE_EQ(r.stepWhile(State::WaitingToScroll), resetAt + 6) << "then the scroll delay";
    }
}

TEST(AutoScrollView, MissingPartsAreReportedAndNothingRuns) {
    lv::World world;
    lv::GameObject* o = world.createRoot("Scroll View");
    auto* roll = o->addComponent<AutoScrollView>();
    world.awakePending();
    world.step(kDt);
    world.step(kDt);
    EXPECT_EQ(roll->currentState, State::FadingIn);
    int errors = 0;
    for (auto& l : world.log.lines()) errors += l.level == lv::LogLine::Level::Error;
    EXPECT_GE(errors, 2);
}
