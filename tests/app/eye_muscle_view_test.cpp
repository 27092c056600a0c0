// The muscle view's models in the built scene: blend shapes from the contractions, darkening of
// stretched muscles, the flash of pulling muscles, and the models left alone outside the view.
#include "built_scene.hpp"

#include "engine/render_data.hpp"

using app::Eye;
using app::GameManager;
using M = app::eyeMuscles;
using testing_support::BuiltScene;

namespace {

// Overlay slots by muscle.
size_t slotOf(M m) {
    switch (m) {
    case M::SuperiorOblique:
        return 3;
    case M::SuperiorRectus:
        return 4;
    case M::LateralRectus:
        return 5;
    case M::InferiorRectus:
        return 6;
    case M::InferiorOblique:
        return 7;
    case M::MedialRectus:
        return 8;
    default:
        return 0;
    }
}

float alphaOf(lv::SkinnedMeshRenderer* r, M m) {
    return r->material(slotOf(m))->getColor("_Color").a;
}

// The muscle view without a transition: no finger and no simulated target, so the contractions
// stay as the test sets them. Frames last 0.25 s, so that flash fractions are exact.
struct MuscleScene : BuiltScene {
    static constexpr float kDt = 0.25f;
    MuscleScene() : BuiltScene(false) {
        step(1, kDt);
        manager->currentMode = GameManager::gameMode::MuscleView;
        GameManager::spoofEyeLooking = false;
        for (Eye* e : {right, left}) {
            // The first frame's gaze left the pairs a hair off rest.
            for (M m : {M::MedialRectus, M::SuperiorRectus, M::SuperiorOblique})
                e->SetMuscleContraction(m, 0);
            e->startFlashTime = float(world.clock.time);
            e->brighten = true;
        }
    }
    void frame() { step(1, kDt); }
};

} // namespace

TEST(EyeMuscleView, SetUpReadsTheOverlayColoursFromSlotThree) {
    BuiltScene s;
    for (Eye* e : {s.right, s.left}) {
        ASSERT_NE(e->detailedModelLightening, nullptr);
        const lv::Color l = e->detailedModelLightening->material(3)->getColor("_Color");
        const lv::Color d = e->detailedModelDarkening->material(3)->getColor("_Color");
        EXPECT_FLOAT_EQ(e->defaultLightening.r, l.r);
        EXPECT_FLOAT_EQ(e->defaultLightening.b, l.b);
        EXPECT_FLOAT_EQ(e->defaultDarkening.g, d.g);
    }
    // Each overlay has its own instances: one eye's colours leave the other's alone.
    EXPECT_NE(s.right->detailedModelLightening->material(5), s.left->detailedModelLightening->material(5));
}

TEST(EyeMuscleView, BlendShapesGoalsAndDarkeningFollowTheContractions) {
    struct Case {
        const char* name;
        M muscle;
        float c;           // the pulling muscle's contraction; its antagonist gets -c
        size_t shape;      // the pulling muscle's blend shape
        float weight;      // its weight
        size_t otherShape; // the antagonist's (stretched: 0)
        float goal;
    };
    const Case cases[] = {
        {"lateral rectus at -1", M::LateralRectus, -1, 0, 100, 1, -1},
        {"superior rectus at -0.5", M::SuperiorRectus, -0.5f, 4, 65, 5, -1},
        {"superior oblique at -0.9", M::SuperiorOblique, -0.9f, 2, 100, 3, -1.8f},
        {"medial rectus at -0.3", M::MedialRectus, -0.3f, 1, 30, 0, -0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MuscleScene s;
        Eye& e = *s.right;
        e.SetMuscleContraction(c.muscle, c.c);
        const M antagonist = Eye::GetAntagonist(c.muscle);
        ASSERT_FLOAT_EQ(e.GetMuscleContraction(antagonist), -c.c);
        s.frame();

        for (lv::SkinnedMeshRenderer* r :
             {e.detailedModel, e.detailedModelLightening, e.detailedModelDarkening}) {
            EXPECT_NEAR(r->getBlendShapeWeight(c.shape), c.weight, 1e-3f);
            EXPECT_FLOAT_EQ(r->getBlendShapeWeight(c.otherShape), 0);
        }
        EXPECT_NEAR(e.muscleHighlightingGoals.at(c.muscle), c.goal, 1e-5f);
        EXPECT_FLOAT_EQ(e.muscleHighlightingGoals.at(M::Levator), 0);
        // Darkening: the pulling muscle clear, the stretched one in proportion, no multiplier.
        EXPECT_FLOAT_EQ(alphaOf(e.detailedModelDarkening, c.muscle), 0);
        EXPECT_NEAR(alphaOf(e.detailedModelDarkening, antagonist), -c.c, 1e-5f);
        const lv::Color d = e.detailedModelDarkening->material(slotOf(antagonist))->getColor("_Color");
        EXPECT_FLOAT_EQ(d.r, e.defaultDarkening.r);
        // The other eye was not touched.
        EXPECT_FLOAT_EQ(s.left->detailedModel->getBlendShapeWeight(c.shape), 0);
    }
}

TEST(EyeMuscleView, AtRestNothingIsShapedDarkenedOrFlashed) {
    MuscleScene s;
    Eye& e = *s.right;
    std::vector<float> before;
    for (M m : {M::SuperiorOblique, M::SuperiorRectus, M::LateralRectus, M::InferiorRectus,
                M::InferiorOblique, M::MedialRectus})
        before.push_back(alphaOf(e.detailedModelLightening, m));
    s.step(3, MuscleScene::kDt);
    for (size_t i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(e.detailedModel->getBlendShapeWeight(i), 0);
    size_t i = 0;
    for (M m : {M::SuperiorOblique, M::SuperiorRectus, M::LateralRectus, M::InferiorRectus,
                M::InferiorOblique, M::MedialRectus}) {
        EXPECT_FLOAT_EQ(alphaOf(e.detailedModelDarkening, m), 0);
        EXPECT_FLOAT_EQ(e.muscleHighlightingGoals.at(m), 0);
        EXPECT_FLOAT_EQ(alphaOf(e.detailedModelLightening, m), before[i++])
            << "a muscle at rest is not written";
    }
}

TEST(EyeMuscleView, PullingMusclesFlashInATriangleWaveAndStretchedOnesDoNot) {
    MuscleScene s;
    Eye& e = *s.right;
    e.SetMuscleContraction(M::LateralRectus, -1);      // goal -1
    e.SetMuscleContraction(M::SuperiorOblique, -0.9f); // goal -1.8: above 1 at the peak
    const float stretchedBefore = alphaOf(e.detailedModelLightening, M::MedialRectus);
    // Frame times after the start: 0.25 ... 2.25 s; the half-cycle flips on the frame where
    // f reaches 1, after writing that frame's alpha.
    const float lateral[] = {0.25f, 0.5f, 0.75f, 1.0f, 0.75f, 0.5f, 0.25f, 0.f, 0.25f};
    const bool rising[] = {true, true, true, false, false, false, false, true, true};
    for (size_t i = 0; i < std::size(lateral); ++i) {
        SCOPED_TRACE(i);
        s.frame();
        EXPECT_NEAR(alphaOf(e.detailedModelLightening, M::LateralRectus), lateral[i], 1e-5f);
        EXPECT_NEAR(alphaOf(e.detailedModelLightening, M::SuperiorOblique), 1.8f * lateral[i], 1e-5f);
        EXPECT_EQ(e.brighten, rising[i]);
    }
    EXPECT_FLOAT_EQ(alphaOf(e.detailedModelLightening, M::MedialRectus), stretchedBefore);
    const lv::Color c = e.detailedModelLightening->material(slotOf(M::LateralRectus))->getColor("_Color");
    EXPECT_FLOAT_EQ(c.g, e.defaultLightening.g);
}

TEST(EyeMuscleView, AMuscleThatStopsPullingKeepsItsLastAlpha) {
    MuscleScene s;
    Eye& e = *s.right;
    e.SetMuscleContraction(M::LateralRectus, -1);
    s.frame();
    s.frame(); // rising: 0.5
    e.SetMuscleContraction(M::LateralRectus, 0);
    s.frame();
    EXPECT_NEAR(alphaOf(e.detailedModelLightening, M::LateralRectus), 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(e.detailedModel->getBlendShapeWeight(0), 0);
}

TEST(EyeMuscleView, OutsideTheMuscleViewTheModelsKeepTheirLastValues) {
    MuscleScene s;
    Eye& e = *s.right;
    e.SetMuscleContraction(M::LateralRectus, -1);
    s.frame();
    s.manager->currentMode = GameManager::gameMode::Regular;
    GameManager::spoofEyeLooking = true; // the regular view's gaze now moves the contractions
    const float flashed = alphaOf(e.detailedModelLightening, M::LateralRectus);
    const float startFlash = e.startFlashTime;
    s.step(4, MuscleScene::kDt);
    EXPECT_FLOAT_EQ(e.detailedModel->getBlendShapeWeight(0), 100);
    EXPECT_FLOAT_EQ(e.muscleHighlightingGoals.at(M::LateralRectus), -1);
    EXPECT_FLOAT_EQ(alphaOf(e.detailedModelLightening, M::LateralRectus), flashed);
    EXPECT_FLOAT_EQ(e.startFlashTime, startFlash);
}

TEST(EyeMuscleView, ModelsWithoutEnoughSlotsAreLoggedOnceAndLeftAlone) {
    MuscleScene s;
    Eye& e = *s.right;
    auto* bare = e.gameObject().createChild("Bare Overlay")->addComponent<lv::SkinnedMeshRenderer>();
    bare->mesh = e.detailedModel->mesh;
    bare->sharedMaterials.resize(4);
    e.detailedModelDarkening = bare;
    e.SetMuscleContraction(M::LateralRectus, -1);
    s.world.log.clear();
    s.step(3, MuscleScene::kDt);
    EXPECT_FLOAT_EQ(e.detailedModel->getBlendShapeWeight(0), 0);
    int lines = 0;
    for (auto& l : s.world.log.lines())
        if (l.text.find("muscle models") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1);
    // The left eye's models are complete and follow its own contractions.
    s.left->SetMuscleContraction(M::LateralRectus, -1);
    s.frame();
    EXPECT_FLOAT_EQ(s.left->detailedModel->getBlendShapeWeight(0), 100);
}
