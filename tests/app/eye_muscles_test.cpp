// Muscle vocabulary, construction defaults and the accessors, alone and through the panel sliders.
#include "built_scene.hpp"

using app::cranialNerves;
using app::Eye;
using app::eyeMuscles;
using M = app::eyeMuscles;
using testing_support::BuiltScene;

namespace {
// An Eye on an object of its own, without panel or scene.
struct LoneEye {
    lv::World world;
    Eye* eye = world.createRoot("eye")->addComponent<Eye>();
};
} // namespace

TEST(EyeVocabulary, NamesRoundTripAndMatchExactly) {
    for (int i = 0; i <= 7; ++i) {
        auto m = static_cast<eyeMuscles>(i);
        EXPECT_EQ(app::parseEyeMuscle(app::toString(m)), m);
    }
    for (int i = 0; i <= 6; ++i) {
        auto n = static_cast<cranialNerves>(i);
        EXPECT_EQ(app::parseCranialNerve(app::toString(n)), n);
    }
    EXPECT_EQ(app::parseCranialNerve("CNIV"), cranialNerves::CNIV);
    EXPECT_EQ(app::parseCranialNerve("CNVI"), cranialNerves::CNVI);
    EXPECT_FALSE(app::parseCranialNerve("cniv"));
    EXPECT_FALSE(app::parseCranialNerve("CNIV "));
    EXPECT_FALSE(app::parseEyeMuscle("Medial Rectus"));
}

TEST(EyeVocabulary, Antagonists) {
    const std::pair<M, M> cases[] = {
        {M::MedialRectus, M::LateralRectus},
        {M::LateralRectus, M::MedialRectus},
        {M::SuperiorRectus, M::InferiorRectus},
        {M::InferiorRectus, M::SuperiorRectus},
        {M::SuperiorOblique, M::InferiorOblique},
        {M::InferiorOblique, M::SuperiorOblique},
        {M::Levator, M::Levator},
        {M::Null, M::Levator},
    };
    for (auto [m, a] : cases) EXPECT_EQ(Eye::GetAntagonist(m), a) << app::toString(m);
}

TEST(EyeAccessors, SetContractionClampsAndOpposesTheAntagonist) {
    struct Case {
        M muscle;
        float strength, value, stored, antagonist;
    };
    const Case cases[] = {
        {M::MedialRectus, 1, 1.5f, 1, -1},
        {M::MedialRectus, 0.5f, -0.8f, -0.5f, 0.5f},
        {M::SuperiorOblique, 1, -0.3f, -0.3f, 0.3f},
        {M::InferiorRectus, 0, -0.2f, 0, 0},
        // The antagonist's own strength is not applied without sliders.
        {M::LateralRectus, 1, 0.9f, 0.9f, -0.9f},
    };
    for (const Case& c : cases) {
        LoneEye l;
        l.eye->muscleStrengths.at(c.muscle) = c.strength;
        M a = Eye::GetAntagonist(c.muscle);
        l.eye->muscleStrengths.at(a) = 0.1f;
        l.eye->SetMuscleContraction(c.muscle, c.value);
        EXPECT_FLOAT_EQ(l.eye->GetMuscleContraction(c.muscle), c.stored) << app::toString(c.muscle);
        EXPECT_FLOAT_EQ(l.eye->GetMuscleContraction(a), c.antagonist) << app::toString(c.muscle);
    }
}

TEST(EyeAccessors, LevatorHasNoAntagonistAndMovesNoSlider) {
    BuiltScene s;
    Eye& e = *s.right;
    e.SetMuscleStrength(M::Levator, 0.7f);
    std::vector<float> before;
    for (auto& [m, c] : e.contractions) before.push_back(c);
    e.SetMuscleContraction(M::Levator, -0.95f);
    EXPECT_FLOAT_EQ(e.GetMuscleContraction(M::Levator), -0.7f);
    size_t i = 0;
    for (auto& [m, c] : e.contractions)
        if (m != M::Levator)
            EXPECT_EQ(c, before[i++]) << app::toString(m);
        else
            ++i;
}

TEST(EyeAccessors, ConvertedContraction) {
    LoneEye l;
    for (auto [c, converted] : {std::pair{-1.f, 0.f}, {0.f, 0.5f}, {1.f, 1.f}}) {
        l.eye->contractions.at(M::SuperiorRectus) = c;
        EXPECT_EQ(l.eye->GetMuscleContraction(M::SuperiorRectus, true), converted);
        EXPECT_EQ(l.eye->GetMuscleContraction(M::SuperiorRectus, false), c);
    }
}

TEST(EyeAccessors, StrengthIsClampedAndSetsThePairsOffset) {
    struct Case {
        std::vector<std::pair<M, float>> strengths;
        float horizontal, vertical, oblique;
    };
    const Case cases[] = {
        {{{M::LateralRectus, 0}}, -0.45f, 0, 0},   // abducens palsy
        {{{M::SuperiorOblique, 0}}, 0, 0, -0.35f}, // trochlear palsy
        {{{M::MedialRectus, 0}, {M::SuperiorRectus, 0}, {M::InferiorRectus, 0}, {M::InferiorOblique, 0}},
         0.5f,
         0,
         0.375f},                                                           // complete oculomotor palsy
        {{{M::InferiorRectus, 0.5f}}, 0, 0.5f * 0.3f, 0},                   // superior rectus overacts
        {{{M::MedialRectus, -0.2f}, {M::LateralRectus, 1.3f}}, 0.5f, 0, 0}, // clamped to 0 and 1
    };
    for (const Case& c : cases) {
        LoneEye l;
        for (auto [m, v] : c.strengths) l.eye->SetMuscleStrength(m, v);
        EXPECT_FLOAT_EQ(l.eye->horizontalOverreaction, c.horizontal);
        EXPECT_FLOAT_EQ(l.eye->verticalOverreaction, c.vertical);
        EXPECT_FLOAT_EQ(l.eye->obliqueOverreaction, c.oblique);
    }
    LoneEye l;
    l.eye->SetMuscleStrength(M::MedialRectus, -0.2f);
    EXPECT_EQ(l.eye->GetMuscleStrength(M::MedialRectus), 0.f);
    l.eye->SetMuscleStrength(M::MedialRectus, 1.3f);
    EXPECT_EQ(l.eye->GetMuscleStrength(M::MedialRectus), 1.f);
}

TEST(EyeAccessors, EqualStrengthsGiveNoOffsetWhateverTheFactors) {
    LoneEye l;
    l.eye->maxOverreaction.at(M::SuperiorRectus) = 7;
    l.eye->maxOverreaction.at(M::InferiorRectus) = 9;
    l.eye->SetMuscleStrength(M::SuperiorRectus, 0.4f);
    l.eye->SetMuscleStrength(M::InferiorRectus, 0.4f);
    EXPECT_EQ(l.eye->verticalOverreaction, 0.f);
}

TEST(EyeAccessors, LoweringStrengthRaisesAPullingContraction) {
    LoneEye l;
    l.eye->SetMuscleContraction(M::SuperiorRectus, -0.9f);
    l.eye->SetMuscleStrength(M::SuperiorRectus, 0.25f);
    EXPECT_FLOAT_EQ(l.eye->GetMuscleContraction(M::SuperiorRectus), -0.25f);
    EXPECT_FLOAT_EQ(l.eye->GetMuscleContraction(M::InferiorRectus), 0.25f);
}

TEST(EyeSliders, ContractionSliderMovesThePairAndBothSlidersShowIt) {
    BuiltScene s;
    Eye& e = *s.right;
    BuiltScene::contractionSlider(e, M::SuperiorRectus)->setValue(-0.4f);
    EXPECT_FLOAT_EQ(e.GetMuscleContraction(M::SuperiorRectus), -0.4f);
    EXPECT_FLOAT_EQ(e.GetMuscleContraction(M::InferiorRectus), 0.4f);
    EXPECT_FLOAT_EQ(BuiltScene::contractionSlider(e, M::InferiorRectus)->value(), 0.4f);
}

TEST(EyeSliders, APairSettlesWithinBothMusclesStrengths) {
    BuiltScene s;
    Eye& e = *s.right;
    BuiltScene::strengthSlider(e, M::LateralRectus)->setValue(0.5f);
    EXPECT_FLOAT_EQ(e.GetMuscleStrength(M::LateralRectus), 0.5f);

    // Set from code and through the slider: the same end state.
    for (bool viaSlider : {false, true}) {
        e.SetMuscleContraction(M::MedialRectus, 0);
        if (viaSlider)
            BuiltScene::contractionSlider(e, M::MedialRectus)->setValue(0.8f);
        else
            e.SetMuscleContraction(M::MedialRectus, 0.8f);
        EXPECT_FLOAT_EQ(e.GetMuscleContraction(M::MedialRectus), 0.5f);
        EXPECT_FLOAT_EQ(e.GetMuscleContraction(M::LateralRectus), -0.5f);
        EXPECT_FLOAT_EQ(BuiltScene::contractionSlider(e, M::MedialRectus)->value(), 0.5f);
        EXPECT_FLOAT_EQ(BuiltScene::contractionSlider(e, M::LateralRectus)->value(), -0.5f);
    }
}

TEST(EyeSliders, NotANumberLeavesContractionsAndStrengthsAsTheyAre) {
    BuiltScene s;
    Eye& e = *s.right;
    e.SetMuscleContraction(M::MedialRectus, 0.3f);
    e.SetMuscleContraction(M::MedialRectus, std::nanf(""));
    e.SetMuscleStrength(M::LateralRectus, std::nanf(""));
    e.SetMuscleContraction(M::Levator, std::nanf(""));
    EXPECT_FLOAT_EQ(e.GetMuscleContraction(M::MedialRectus), 0.3f);
    EXPECT_FLOAT_EQ(e.GetMuscleContraction(M::LateralRectus), -0.3f);
    EXPECT_FLOAT_EQ(e.GetMuscleStrength(M::LateralRectus), 1.f);
    EXPECT_FLOAT_EQ(e.GetMuscleContraction(M::Levator), -1.f);
    EXPECT_FLOAT_EQ(BuiltScene::contractionSlider(e, M::MedialRectus)->value(), 0.3f);
}

TEST(EyeSliders, WithoutTheAntagonistsSliderItKeepsTheUnclampedValue) {
    BuiltScene s;
    Eye& e = *s.right;
    e.contractionSliders.at(M::LateralRectus) = nullptr;
    e.SetMuscleStrength(M::LateralRectus, 0.5f);
    e.SetMuscleContraction(M::MedialRectus, 0.8f);
    EXPECT_FLOAT_EQ(e.GetMuscleContraction(M::MedialRectus), 0.8f);
    EXPECT_FLOAT_EQ(e.GetMuscleContraction(M::LateralRectus), -0.8f);
}
