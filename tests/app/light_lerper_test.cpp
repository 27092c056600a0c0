// LightLerper: the table built at start, the one registered instance, and the blends' timing
// and end values, on a small light root of its own.
#include "app/light_lerper.hpp"
#include "engine/render_data.hpp"
#include "engine/world.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using app::LightLerper;

namespace {

constexpr float kDt = 0.25f;

struct Rig {
    lv::World world;
    lv::GameObject* root = nullptr;
    LightLerper* lerper = nullptr;

    lv::Light* addLight(lv::GameObject& group, const std::string& name, float intensity) {
        auto* l = group.createChild(name)->addComponent<lv::Light>();
        l->intensity = intensity;
        return l;
    }
    // Groups "Default" (a = 1, b = 0.5, a child without light, a light one level deeper),
    // "Muscle View" (m = 2) and "Pupils" (p = 0.8).
    Rig() {
        root = world.createRoot("Lights");
        lerper = root->addComponent<LightLerper>();
        lerper->transitionTime = 1;
        lv::GameObject* def = root->createChild("Default");
        addLight(*def, "a", 1);
        addLight(*def, "b", 0.5f);
        lv::GameObject* plain = def->createChild("no light");
        addLight(*plain, "deeper", 3);
        addLight(*root->createChild("Muscle View"), "m", 2);
        addLight(*root->createChild("Pupils"), "p", 0.8f);
        world.awakePending();
    }
    float at(const std::string& path) { return root->find(path)->getComponent<lv::Light>()->intensity; }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.step(kDt);
    }
    bool logged(const std::string& part) {
        for (auto& l : world.log.lines())
            if (l.level == lv::LogLine::Level::Error && l.text.find(part) != std::string::npos) return true;
        return false;
    }
};

} // namespace

TEST(LightLerper, StartRecordsEveryGroupAndLeavesOnlyTheDefaultLit) {
    Rig r;
    EXPECT_EQ(r.at("Muscle View/m"), 2) << "nothing changes before the first frame";
    r.step();
    const LightLerper::GroupTable expected = {
        {"Default", {{"a", 1.f}, {"b", 0.5f}}}, {"Muscle View", {{"m", 2.f}}}, {"Pupils", {{"p", 0.8f}}}};
    EXPECT_EQ(r.lerper->groups, expected);
    EXPECT_EQ(r.at("Default/a"), 1);
    EXPECT_EQ(r.at("Default/b"), 0.5f);
    EXPECT_EQ(r.at("Default/no light/deeper"), 3) << "deeper lights belong to no group";
    EXPECT_EQ(r.at("Muscle View/m"), 0);
    EXPECT_EQ(r.at("Pupils/p"), 0);
}

TEST(LightLerper, OneRegisteredInstance) {
    Rig r;
    EXPECT_EQ(LightLerper::singleton, r.lerper);
    auto* second = r.world.createRoot("More Lights")->addComponent<LightLerper>();
    r.world.awakePending();
    EXPECT_EQ(LightLerper::singleton, r.lerper);
    r.step();
    EXPECT_EQ(r.world.find("More Lights")->getComponent<LightLerper>(), nullptr)
        << "the later one removed itself";
    EXPECT_NE(r.world.find("More Lights"), nullptr) << "its object stays";
    (void)second;
    r.world.destroy(r.lerper);
    r.step();
    EXPECT_EQ(LightLerper::singleton, nullptr);
}

TEST(LightLerper, RepeatedNamesEndTheBuildWhereTheyAppear) {
    {
        Rig r;
        r.addLight(*r.root->find("Muscle View"), "m", 5);
        r.step();
        EXPECT_TRUE(r.logged("\"m\" appears twice"));
        ASSERT_EQ(r.lerper->groups.size(), 2u);
        EXPECT_EQ(r.at("Pupils/p"), 0.8f) << "groups after the fault are neither recorded nor switched off";
    }
    {
        Rig r;
        lv::GameObject* again = r.root->createChild("Default");
        r.addLight(*again, "x", 1);
        r.step();
        EXPECT_TRUE(r.logged("\"Default\" appears twice"));
        EXPECT_EQ(r.lerper->groups.size(), 3u);
    }
}

TEST(LightLerper, CrossfadeIsLinearOverTransitionTimeAndEndsExactly) {
    Rig r;
    r.step();
    r.root->find("Default/b")->getComponent<lv::Light>()->intensity = 0; // already dark
    r.lerper->LerpBetweenGroups("Default", "Muscle View", false);
    // Within the call t = 0: the old lights at their stored values, the new ones at 0.
    struct Expect {
        float a, b, m;
    };
    const Expect steps[] = {
        {1, 0.5f, 0}, {0.75f, 0.375f, 0.5f}, {0.5f, 0.25f, 1}, {0.25f, 0.125f, 1.5f}, {0, 0, 2}, {0, 0, 2}};
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(r.at("Default/a"), steps[i].a);
        EXPECT_FLOAT_EQ(r.at("Default/b"), steps[i].b);
        EXPECT_FLOAT_EQ(r.at("Muscle View/m"), steps[i].m);
        r.step();
    }
    EXPECT_EQ(r.world.routineCount(), 0u);
    EXPECT_EQ(r.at("Pupils/p"), 0) << "a group that takes no part is never written";
}

TEST(LightLerper, WaitingForTheFirstGroupFadesOutThenIn) {
    Rig r;
    r.step();
    r.root->find("Muscle View/m")->getComponent<lv::Light>()->intensity = 0.3f;
    r.lerper->LerpBetweenGroups("Default", "Muscle View", true);
    const float a[] = {1, 0.75f, 0.5f, 0.25f, 0, 0, 0, 0, 0, 0, 0};
    const float m[] = {0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0, 0.5f, 1, 1.5f, 2, 2};
    for (size_t i = 0; i < std::size(a); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(r.at("Default/a"), a[i]);
        EXPECT_FLOAT_EQ(r.at("Muscle View/m"), m[i]) << "untouched through phase 1";
        r.step();
    }
    EXPECT_EQ(r.world.routineCount(), 0u);
}

TEST(LightLerper, BlendingAGroupIntoItselfDropsItAndBringsItBack) {
    Rig r;
    r.step();
    r.lerper->InstantChangeGroups("Default", "Default"); // takes transitionTime like any blend
    const float a[] = {0, 0.25f, 0.5f, 0.75f, 1, 1};
    for (float expected : a) {
        EXPECT_FLOAT_EQ(r.at("Default/a"), expected);
        r.step();
    }
}

TEST(LightLerper, AnUnknownGroupIsReportedAndChangesNothing) {
    Rig r;
    r.step();
    r.lerper->LerpBetweenGroups("Default", "Night", false);
    EXPECT_TRUE(r.logged("no light group \"Night\""));
    r.step(6);
    EXPECT_EQ(r.at("Default/a"), 1);
    EXPECT_EQ(r.world.routineCount(), 0u);
}
