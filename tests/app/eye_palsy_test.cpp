// Cranial nerve palsies through the panel toggles of the built scene, and the reset of the eyes.
#include "built_scene.hpp"

#include "engine/render_data.hpp"

using app::cranialNerves;
using app::Eye;
using app::GameManager;
using M = app::eyeMuscles;
using N = app::cranialNerves;
using testing_support::BuiltScene;
using testing_support::pitchOf;
using testing_support::yawOf;

namespace {
// The pupil is blend shape 0 of the eye's mesh; the scene's meshes come separately.
lv::SkinnedMeshRenderer* givePupil(Eye& e) {
    auto* r = e.gameObject().createChild("pupil mesh")->addComponent<lv::SkinnedMeshRenderer>();
    r->setBlendShapeWeight(0, 40);
    e.eyeRenderer = r;
    return r;
}
const M kOculomotorMuscles[] = {M::MedialRectus, M::SuperiorRectus, M::InferiorRectus, M::InferiorOblique};
} // namespace

// The resting eye (looking at the screen centre) deviates as each palsy predicts; the other eye
// stays straight.
TEST(EyePalsy, RestingDeviationSigns) {
    struct Case {
        bool rightEye;
        N nerve;
        int xSign, ySign; // of the palsied eye's line of sight; 0: within 5 degrees of straight
    };
    const Case cases[] = {
        {true, N::CNVI, -1, 0},
        {false, N::CNVI, +1, 0}, // inwards
        {true, N::CNIV, 0, +1},
        {false, N::CNIV, 0, +1}, // upwards
        {true, N::CNIIIFullNoPup, +1, -1},
        {false, N::CNIIIFullPup, -1, -1}, // down and out
        {true, N::CNIIIPartialNoPup, +1, -1},
    };
    auto check = [](float degrees, int sign, const char* what) {
        if (sign == 0)
            EXPECT_NEAR(degrees, 0, 5) << what;
        else
            EXPECT_GT(degrees * sign, 10) << what;
    };
    for (const Case& c : cases) {
        BuiltScene s;
        BuiltScene::palsyToggle(s.eye(c.rightEye), c.nerve)->setIsOn(true);
        s.step();
        SCOPED_TRACE(std::string(c.rightEye ? "right " : "left ") + std::string(app::toString(c.nerve)));
        lv::Vec3 g = BuiltScene::gaze(s.eye(c.rightEye));
        check(yawOf(g), c.xSign, "horizontal");
        check(pitchOf(g), c.ySign, "vertical");
        lv::Vec3 other = BuiltScene::gaze(s.eye(!c.rightEye));
        EXPECT_NEAR(yawOf(other), 0, 0.5f);
        EXPECT_NEAR(pitchOf(other), 0, 0.5f);
    }
}

TEST(EyePalsy, AbducensLocksTheLateralRectus) {
    BuiltScene s;
    lv::Toggle* t = BuiltScene::palsyToggle(*s.right, N::CNVI);
    lv::Slider* lateral = BuiltScene::strengthSlider(*s.right, M::LateralRectus);
    t->setIsOn(true);
    EXPECT_EQ(lateral->value(), 0.f);
    EXPECT_FALSE(lateral->interactable);
    EXPECT_EQ(s.right->GetMuscleStrength(M::LateralRectus), 0.f);
    EXPECT_FLOAT_EQ(s.right->horizontalOverreaction, -0.45f);
    EXPECT_EQ(s.left->GetMuscleStrength(M::LateralRectus), 1.f);
    EXPECT_EQ(s.left->horizontalOverreaction, 0.f);

    t->setIsOn(false);
    EXPECT_EQ(lateral->value(), 1.f);
    EXPECT_TRUE(lateral->interactable);
    EXPECT_EQ(s.right->horizontalOverreaction, 0.f);
}

TEST(EyePalsy, CompleteOculomotorWithPupil) {
    BuiltScene s;
    Eye& e = *s.right;
    auto* pupil = givePupil(e);
    lv::GameObject* raise = BuiltScene::raiseEyelid(e);
    EXPECT_FALSE(raise->activeSelf());
    lv::Toggle* t = BuiltScene::palsyToggle(e, N::CNIIIFullPup);

    t->setIsOn(true);
    for (M m : kOculomotorMuscles) {
        EXPECT_EQ(BuiltScene::strengthSlider(e, m)->value(), 0.f) << app::toString(m);
        EXPECT_FALSE(BuiltScene::strengthSlider(e, m)->interactable) << app::toString(m);
    }
    EXPECT_TRUE(BuiltScene::strengthSlider(e, M::LateralRectus)->interactable);
    EXPECT_EQ(e.GetMuscleStrength(M::Levator), 0.f);
    EXPECT_EQ(e.GetMuscleContraction(M::Levator), 0.f); // the lid drops
    EXPECT_EQ(pupil->getBlendShapeWeight(0), 80.f);
    EXPECT_TRUE(raise->activeSelf());
    EXPECT_FALSE(e.forceEyelidOpen);

    t->setIsOn(false);
    for (M m : kOculomotorMuscles) {
        EXPECT_EQ(BuiltScene::strengthSlider(e, m)->value(), 1.f);
        EXPECT_TRUE(BuiltScene::strengthSlider(e, m)->interactable);
    }
    EXPECT_EQ(e.GetMuscleContraction(M::Levator), -1.f);
    EXPECT_EQ(pupil->getBlendShapeWeight(0), 40.f);
    EXPECT_FALSE(raise->activeSelf());

    // The raise-eyelid switch goes off with the last oculomotor palsy: the next one droops.
    pupil->setBlendShapeWeight(0, 55);
    BuiltScene::palsyToggle(e, N::CNIIIPartialNoPup)->setIsOn(true);
    raise->getComponent<lv::Toggle>()->setIsOn(true);
    EXPECT_TRUE(e.forceEyelidOpen);
    EXPECT_EQ(pupil->getBlendShapeWeight(0), 55.f); // pupil spared
    EXPECT_FLOAT_EQ(e.GetMuscleContraction(M::Levator), -0.7f);
    BuiltScene::palsyToggle(e, N::CNIIIPartialNoPup)->setIsOn(false);
    EXPECT_FALSE(e.forceEyelidOpen);
    EXPECT_FALSE(raise->activeSelf());
    EXPECT_FALSE(raise->getComponent<lv::Toggle>()->isOn());
    BuiltScene::palsyToggle(e, N::CNIIIFullNoPup)->setIsOn(true);
    EXPECT_FALSE(e.forceEyelidOpen);
    EXPECT_EQ(e.GetMuscleContraction(M::Levator), 0.f);
}

// Whatever the order of the switches, each muscle keeps the weakest strength of the palsies on.
TEST(EyePalsy, PalsiesThatAreOnActTogether) {
    BuiltScene s;
    Eye& e = *s.right;
    auto* pupil = givePupil(e);
    lv::GameObject* raise = BuiltScene::raiseEyelid(e);
    BuiltScene::palsyToggle(e, N::CNIIIFullNoPup)->setIsOn(true);
    BuiltScene::palsyToggle(e, N::CNIIIPartialPup)->setIsOn(true);
    EXPECT_EQ(e.GetMuscleStrength(M::MedialRectus), 0.f) << "the complete palsy still rules";
    EXPECT_EQ(BuiltScene::strengthSlider(e, M::MedialRectus)->value(), 0.f);
    EXPECT_EQ(pupil->getBlendShapeWeight(0), 80.f);

    BuiltScene::palsyToggle(e, N::CNIIIFullNoPup)->setIsOn(false);
    for (M m : kOculomotorMuscles) {
        EXPECT_FLOAT_EQ(e.GetMuscleStrength(m), 0.3f) << app::toString(m);
        EXPECT_FLOAT_EQ(BuiltScene::strengthSlider(e, m)->value(), 0.3f) << app::toString(m);
        EXPECT_FALSE(BuiltScene::strengthSlider(e, m)->interactable) << app::toString(m);
    }
    EXPECT_FLOAT_EQ(e.GetMuscleStrength(M::Levator), 0.7f);
    EXPECT_FLOAT_EQ(e.GetMuscleContraction(M::Levator), -0.7f) << "the lid lifts as far as it can";
    EXPECT_EQ(pupil->getBlendShapeWeight(0), 80.f) << "the pupil palsy is still on";
    EXPECT_TRUE(raise->activeSelf());

    // An abducens palsy on top weakens only its own muscle; releasing the partial palsy last
    // restores the rest.
    BuiltScene::palsyToggle(e, N::CNVI)->setIsOn(true);
    BuiltScene::palsyToggle(e, N::CNIIIPartialPup)->setIsOn(false);
    for (M m : kOculomotorMuscles) EXPECT_EQ(e.GetMuscleStrength(m), 1.f) << app::toString(m);
    EXPECT_EQ(e.GetMuscleStrength(M::LateralRectus), 0.f);
    EXPECT_EQ(e.GetMuscleContraction(M::Levator), -1.f);
    EXPECT_EQ(pupil->getBlendShapeWeight(0), 40.f);
    EXPECT_FALSE(raise->activeSelf());
}

TEST(EyePalsy, ResetFromTheRightEyeResetsBoth) {
    BuiltScene s;
    for (bool right : {true, false}) {
        BuiltScene::palsyToggle(s.eye(right), N::CNIV)->setIsOn(true);
        BuiltScene::strengthSlider(s.eye(right), M::MedialRectus)->setValue(0.2f);
        s.eye(right).pupilNerveParent->findChild("CNII")->getComponent<lv::Toggle>()->setIsOn(true);
    }
    GameManager::spoofEyeLooking = false;
    s.right->ResetEyes();
    EXPECT_TRUE(GameManager::spoofEyeLooking);
    for (bool right : {true, false}) {
        Eye& e = s.eye(right);
        for (auto& child : e.cranialNerveParent->children())
            EXPECT_FALSE(child->getComponent<lv::Toggle>()->isOn()) << child->name;
        for (auto& child : e.pupilNerveParent->children())
            EXPECT_FALSE(child->getComponent<lv::Toggle>()->isOn()) << child->name;
        for (auto& [m, strength] : e.muscleStrengths) EXPECT_EQ(strength, 1.f) << app::toString(m);
        EXPECT_TRUE(BuiltScene::strengthSlider(e, M::SuperiorOblique)->interactable);
        EXPECT_EQ(e.obliqueOverreaction, 0.f);
    }
}

TEST(EyePalsy, ResetFromTheLeftEyeResetsOnlyIt) {
    BuiltScene s;
    BuiltScene::palsyToggle(*s.right, N::CNVI)->setIsOn(true);
    BuiltScene::palsyToggle(*s.left, N::CNVI)->setIsOn(true);
    GameManager::spoofEyeLooking = false;
    s.left->ResetEyes();
    EXPECT_FALSE(GameManager::spoofEyeLooking);
    EXPECT_EQ(s.left->GetMuscleStrength(M::LateralRectus), 1.f);
    EXPECT_EQ(s.right->GetMuscleStrength(M::LateralRectus), 0.f);
    EXPECT_TRUE(BuiltScene::palsyToggle(*s.right, N::CNVI)->isOn());
}

// Only direct children with a toggle get a listener; a name that is no palsy changes nothing.
TEST(EyePalsy, ToggleListenersGoOnlyToDirectChildrenNamedAfterAPalsy) {
    BuiltScene s(false);
    Eye& e = *s.right;
    e.cranialNerveParent->createChild("Label");
    lv::GameObject* group = e.cranialNerveParent->createChild("Group");
    auto* nested = group->createChild("CNVI")->addComponent<lv::Toggle>();
    auto* optic = e.cranialNerveParent->createChild("CNII")->addComponent<lv::Toggle>();
    auto* unknown = e.cranialNerveParent->createChild("CN XII")->addComponent<lv::Toggle>();
    s.world.awakePending();
    s.step();

    nested->setIsOn(true);
    EXPECT_EQ(e.GetMuscleStrength(M::LateralRectus), 1.f);
    EXPECT_EQ(nested->onValueChanged.size(), 0u);

    s.world.log.clear();
    optic->setIsOn(true);
    unknown->setIsOn(true);
    for (auto& [m, strength] : e.muscleStrengths) EXPECT_EQ(strength, 1.f);
    EXPECT_EQ(s.world.log.lines().size(), 2u);
}
