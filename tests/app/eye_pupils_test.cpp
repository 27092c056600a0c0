// The pupil reflex in the built scene: a tool in the pupil view sets both pupils from its distance
// to the lit eye's pupil, and the pupil panel's switches model the defects of the reflex.
#include "built_scene.hpp"

#include <cmath>
#include <optional>

using app::Eye;
using app::GameManager;
using N = app::cranialNerves;
using testing_support::BuiltScene;

namespace {

float pupil(const Eye& e) {
    return e.eyeRenderer->getBlendShapeWeight(0);
}

lv::Toggle* reflexToggle(Eye& e, N n) {
    return e.pupilNerveParent->findChild(app::toString(n))->getComponent<lv::Toggle>();
}

// The pupil view with a tool; the pupils start from a size the reflex never writes. The tool
// hangs below a holder put at the lit pupil, so that its own position stays small: the
// controller keeps a tool's local x within a narrow band in the pupil view.
struct PupilScene : BuiltScene {
    lv::GameObject* holder;
    lv::GameObject* tool;
    PupilScene() {
        holder = world.createRoot("Tool Holder");
        tool = holder->createChild("Tool");
        manager->tool = tool;
        manager->currentMode = GameManager::gameMode::Pupils;
        for (Eye* e : {right, left}) e->eyeRenderer->setBlendShapeWeight(0, 33);
    }
    // The tool at (dx, dy) from the eye's pupil, at depth z.
    void lightAt(const Eye& e, float dx = 0, float dy = 0, float z = 1) {
        lv::Vec3 p = e.pupilPositionRef->position();
        holder->setPosition({p.x, p.y, 0});
        tool->localPosition = {dx, dy, z};
    }
    float planeDistance(const Eye& e) const {
        lv::Vec3 p = e.pupilPositionRef->position(), t = tool->position();
        return std::sqrt((p.x - t.x) * (p.x - t.x) + (p.y - t.y) * (p.y - t.y));
    }
};

} // namespace

TEST(EyePupils, SetUpMakesOneSwitchPerToggleAllOff) {
    BuiltScene s(false);
    reflexToggle(*s.right, N::CNII)->setIsOnWithoutNotify(true); // on in the scene: not read
    s.step();
    for (Eye* e : {s.right, s.left}) {
        ASSERT_EQ(e->pupilNerveStates.size(), 2u);
        EXPECT_FALSE(e->pupilNerveStates.at(N::CNII));
        EXPECT_FALSE(e->pupilNerveStates.at(N::CNIIIPartialPup));
    }
    reflexToggle(*s.right, N::CNIIIPartialPup)->setIsOn(true);
    EXPECT_TRUE(s.right->pupilNerveStates.at(N::CNIIIPartialPup));
    EXPECT_FALSE(s.left->pupilNerveStates.at(N::CNIIIPartialPup));
    reflexToggle(*s.right, N::CNII)->setIsOn(false); // a change: now the model follows
    reflexToggle(*s.right, N::CNII)->setIsOn(true);
    EXPECT_TRUE(s.right->pupilNerveStates.at(N::CNII));
}

TEST(EyePupils, DistanceSetsBothPupilsLinearly) {
    struct Case {
        bool rightLit;
        float dx, dy, z;
        float weight;
    };
    const Case cases[] = {
        {true, 0, 0, 1, 0},
        {true, 0, 0, -4, 0}, // at the pupil, whatever the depth
        {false, 0, 0, 2.5f, 0},
        {true, 0, 0.25f, 1, 40},
        {false, 0.1f, 0, 1, 16},
        {true, 0.1f, -0.1f, 1, 22.627f},
        {false, 0.1f, 0.4f, 1, 65.970f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.rightLit ? "right" : "left") << " lit at (" << c.dx << ", " << c.dy << ")");
        PupilScene s;
        Eye& lit = c.rightLit ? *s.right : *s.left;
        // Away from the other eye, so that only the lit eye reaches.
        s.lightAt(lit, c.rightLit ? c.dx : -c.dx, c.dy, c.z);
        s.step();
        EXPECT_NEAR(pupil(*s.right), c.weight, 0.01f);
        EXPECT_NEAR(pupil(*s.left), c.weight, 0.01f);
    }
}

TEST(EyePupils, EdgeOfTheRadiusWritesAndBeyondItNothing) {
    PupilScene s;
    // Straight out along x: breathing moves the pupils up and down by far less than a float step
    // of this distance.
    s.lightAt(*s.right, 0.1f, 0);
    const float d = s.planeDistance(*s.right);
    s.right->flashlightRadius = d;
    s.step();
    EXPECT_FLOAT_EQ(pupil(*s.right), 80);
    EXPECT_FLOAT_EQ(pupil(*s.left), 80);

    for (Eye* e : {s.right, s.left}) e->eyeRenderer->setBlendShapeWeight(0, 33);
    s.right->flashlightRadius = std::nextafter(d, 0.f);
    s.step();
    EXPECT_FLOAT_EQ(pupil(*s.right), 33);
    EXPECT_FLOAT_EQ(pupil(*s.left), 33);
}

// Switches: `right`/`left` name the eye whose switches are on; the light sits at one pupil.
TEST(EyePupils, NerveSwitchesBlockTheReflex) {
    struct Case {
        const char* what;
        std::vector<N> rightOn, leftOn;
        bool rightLit;
        float right, left; // 33: unchanged
        std::optional<N> palsy = std::nullopt; // on the right eye's palsy panel
    };
    const Case cases[] = {
        {"CNII right, light right", {N::CNII}, {}, true, 33, 33},
        {"CNII right, light left", {N::CNII}, {}, false, 0, 0},
        {"pupil right, light right", {N::CNIIIPartialPup}, {}, true, 33, 0},
        {"pupil right, light left", {N::CNIIIPartialPup}, {}, false, 33, 0},
        {"pupil right, CNII left, light left", {N::CNIIIPartialPup}, {N::CNII}, false, 33, 33},
        {"both right, light right", {N::CNII, N::CNIIIPartialPup}, {}, true, 33, 33},
        {"both right, light left", {N::CNII, N::CNIIIPartialPup}, {}, false, 33, 0},
        // A pupil-involving oculomotor palsy of the panel: the wide pupil (80) stays wide; the
        // light it senses still reaches the other pupil. Sparing the pupil, it changes nothing.
        {"complete palsy with pupil right, light right", {}, {}, true, 80, 0, N::CNIIIFullPup},
        {"partial palsy with pupil right, light left", {}, {}, false, 80, 0, N::CNIIIPartialPup},
        {"complete palsy sparing the pupil right, light right", {}, {}, true, 0, 0, N::CNIIIFullNoPup},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PupilScene s;
        if (c.palsy) BuiltScene::palsyToggle(*s.right, *c.palsy)->setIsOn(true);
        for (N n : c.rightOn) reflexToggle(*s.right, n)->setIsOn(true);
        for (N n : c.leftOn) reflexToggle(*s.left, n)->setIsOn(true);
        s.lightAt(c.rightLit ? *s.right : *s.left);
        s.step();
        EXPECT_NEAR(pupil(*s.right), c.right, 1e-3f);
        EXPECT_NEAR(pupil(*s.left), c.left, 1e-3f);
    }
}

TEST(EyePupils, WithoutAToolEachPupilWidensWhateverTheSwitches) {
    PupilScene s;
    reflexToggle(*s.right, N::CNIIIPartialPup)->setIsOn(true);
    s.lightAt(*s.left);
    s.step();
    EXPECT_FLOAT_EQ(pupil(*s.left), 0);
    s.manager->tool = nullptr;
    s.step();
    EXPECT_FLOAT_EQ(pupil(*s.right), 80);
    EXPECT_FLOAT_EQ(pupil(*s.left), 80);
}

TEST(EyePupils, OnlyInThePupilViewAndNotWhileATransitionRuns) {
    struct Case {
        GameManager::gameMode mode;
        bool animating;
    };
    const Case cases[] = {{GameManager::gameMode::Regular, false},
                          {GameManager::gameMode::MuscleView, false},
                          {GameManager::gameMode::Pupils, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << ", animating " << c.animating);
        PupilScene s;
        s.manager->currentMode = c.mode;
        s.manager->animating = c.animating;
        s.lightAt(*s.right);
        s.step();
        EXPECT_FLOAT_EQ(pupil(*s.right), 33);
        s.manager->tool = nullptr;
        s.step();
        EXPECT_FLOAT_EQ(pupil(*s.left), 33);
    }
}

TEST(EyePupils, ResetSwitchesTheReflexTogglesOff) {
    PupilScene s;
    reflexToggle(*s.right, N::CNII)->setIsOn(true);
    reflexToggle(*s.left, N::CNIIIPartialPup)->setIsOn(true);
    s.right->ResetEyes();
    for (Eye* e : {s.right, s.left}) {
        EXPECT_FALSE(e->pupilNerveStates.at(N::CNII));
        EXPECT_FALSE(e->pupilNerveStates.at(N::CNIIIPartialPup));
    }
}

TEST(EyePupils, ALightInReachOfBothEyesIsDecidedByTheNearerWhicheverStepsLast) {
    for (bool nearRight : {true, false}) {
        SCOPED_TRACE(nearRight ? "near the right pupil" : "near the left pupil");
        PupilScene s;
        for (Eye* e : {s.right, s.left}) e->flashlightRadius = 1;
        Eye& nearEye = nearRight ? *s.right : *s.left;
        Eye& farEye = nearRight ? *s.left : *s.right;
        // A tenth of the way from the near pupil to the far one: both within reach.
        const lv::Vec3 a = nearEye.pupilPositionRef->position(), b = farEye.pupilPositionRef->position();
        s.lightAt(nearEye, (b.x - a.x) * 0.1f, 0, 1);
        ASSERT_LT(s.planeDistance(farEye), 1.f);
        s.step();
        const float expected = s.planeDistance(nearEye) * 80.f;
        EXPECT_NEAR(pupil(nearEye), expected, 1e-3f);
        EXPECT_NEAR(pupil(farEye), expected, 1e-3f);
        // A far eye that senses no light leaves the decision to the near one; a near eye that
        // senses none leaves it to the far one.
        reflexToggle(nearEye, N::CNII)->setIsOn(true);
        s.step();
        EXPECT_NEAR(pupil(farEye), s.planeDistance(farEye) * 80.f, 1e-3f);
    }
}

TEST(EyePupils, EachMissingSwitchIsReportedOnce) {
    // A pupil panel without its two switches: the reflex works as if both were off, and each
    // absence is one error line however many frames ask.
    BuiltScene s(false);
    lv::GameObject* elsewhere = s.world.createRoot("Elsewhere");
    for (N n : {N::CNII, N::CNIIIPartialPup})
        s.right->pupilNerveParent->findChild(app::toString(n))->setParent(elsewhere);
    s.step();
    lv::GameObject* tool = s.world.createRoot("Tool");
    s.manager->tool = tool;
    s.manager->currentMode = GameManager::gameMode::Pupils;
    const lv::Vec3 p = s.right->pupilPositionRef->position();
    tool->setPosition({p.x, p.y + 0.05f, 1});
    s.step(4);
    EXPECT_LT(pupil(*s.right), 40.f) << "the light narrows the pupil";
    for (const char* nerve : {"CNII", "CNIIIPartialPup"}) {
        const std::string want = "the pupil panel has no " + std::string(nerve) + " toggle";
        int n = 0;
        for (const auto& line : s.world.log.lines()) n += line.text.find(want) != std::string::npos;
        EXPECT_EQ(n, 1) << want;
    }
}
