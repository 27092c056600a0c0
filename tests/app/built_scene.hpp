// The real scene, built headless, with a fixed-step clock.
#pragma once

#include "app/eye.hpp"
#include "app/game_manager.hpp"
#include "engine/camera.hpp"
#include "engine/ui/controls.hpp"
#include "engine/world.hpp"
#include "scene/scene.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace testing_support {

inline constexpr float kFrame = 1.f / 30.f;

struct BuiltScene {
    lv::World world;
    app::GameManager* manager = nullptr;
    app::Eye* right = nullptr;
    app::Eye* left = nullptr;

    // started: run the first frame, so that every set-up has run.
    explicit BuiltScene(bool started = true) {
        scene::buildScene(world);
        world.awakePending();
        manager = world.findObjectOfType<app::GameManager>();
        right = manager->rightEye;
        left = manager->leftEye;
        if (started) step();
    }
    void step(int frames = 1, float dt = kFrame) {
        for (int i = 0; i < frames; ++i) world.step(dt);
    }
    app::Eye& eye(bool isRight) { return isRight ? *right : *left; }

    static lv::Vec3 gaze(const app::Eye& e) { return e.gameObject().rotation() * e.eyeVector; }
    static lv::Slider* contractionSlider(app::Eye& e, app::eyeMuscles m) {
        return e.contractionSliders.at(m)->getComponent<lv::Slider>();
    }
    static lv::Slider* strengthSlider(app::Eye& e, app::eyeMuscles m) {
        return e.strengthSliders.at(m)->getComponent<lv::Slider>();
    }
    static lv::Toggle* palsyToggle(app::Eye& e, app::cranialNerves n) {
        return e.cranialNerveParent->findChild(app::toString(n))->getComponent<lv::Toggle>();
    }
    static lv::GameObject* raiseEyelid(app::Eye& e) {
        return e.cranialNerveParent->parent()->findChild("Raise Eyelid Toggle");
    }
    // Screen point whose ray through the camera hits the gaze plane at world (x, y).
    lv::Vec2 screenPointOnPlane(float x, float y) const {
        auto* cam = lv::Camera::byName(world, "Raycast Camera");
        lv::Vec3 s = cam->worldToScreenPoint({x, y, 3});
        return {s.x, s.y};
    }
    void pointer(lv::PointerEvent::Phase phase, lv::Vec2 at, int id = 0) {
        world.input.queue({phase, id, at});
    }
};

// Angle in degrees between two directions.
inline float angleBetweenDirections(lv::Vec3 a, lv::Vec3 b) {
    float c = lv::dot(a.normalized(), b.normalized());
    c = c > 1 ? 1 : (c < -1 ? -1 : c);
    return std::acos(c) * lv::kRad2Deg;
}

// Horizontal angle of a direction from straight ahead, positive towards +x; vertical, positive up.
inline float yawOf(lv::Vec3 d) {
    return std::atan2(d.x, d.z) * lv::kRad2Deg;
}
inline float pitchOf(lv::Vec3 d) {
    return std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * lv::kRad2Deg;
}

} // namespace testing_support
