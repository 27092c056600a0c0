// anatomy-shots <folder> [width height]: builds the scene, dresses it with the anatomy when the
// scene did not, and writes PNGs: the main camera's view, a close three-quarter view, the eye
// up close, the face, a brow, the hair from above, a blink, the muscle view and the pupil view with the
// flashlight.
#include "engine/camera.hpp"
#include "engine/world.hpp"
#include "render/offscreen.hpp"
#include "scene/anatomy/dress.hpp"
#include "scene/anatomy/lids.hpp"
#include "scene/scene.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
void setGroup(lv::GameObject* lights, const std::string& lit) {
    for (auto& g : lights->children())
        for (auto& l : g->children())
            if (auto* light = l->getComponent<lv::Light>()) light->enabled = g->name == lit;
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: anatomy-shots <folder> [width height]\n");
        return 2;
    }
    const std::string dir = argv[1];
    const int w = argc > 3 ? std::atoi(argv[2]) : 1280, h = argc > 3 ? std::atoi(argv[3]) : 720;
    lv::World world;
    world.clock.screenWidth = w;
    world.clock.screenHeight = h;
    scene::buildScene(world);
    lv::GameObject* head = world.find("Head Root/Head");
    if (head && !head->getComponent<lv::SkinnedMeshRenderer>()) scene::anatomy::dress(world);
    lv::GameObject* lights = world.find("Lights");
    if (lights) setGroup(lights, "Default");

    render::Renderer renderer;
    render::Offscreen target;
    std::string error;
    if (!target.create(w, h, &error) || !renderer.init(&error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    lv::GameObject* cam = world.find("Camera Pivot/Main Camera");
    auto shot = [&](const std::string& name) {
        if (!render::renderToPng(renderer, world, target, dir + "/" + name + ".png", &error))
            std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
        else
            std::printf("%s/%s.png\n", dir.c_str(), name.c_str());
    };
    auto place = [&](lv::Vec3 at, lv::Vec3 look) {
        cam->setPosition(at);
        cam->lookAt(look);
    };
    const lv::Vec3 rest = cam->position();
    shot("front");
    place({0.f, 0.1f, 4.6f}, {0.f, 0.05f, 0});
    shot("face");
    place({-0.15f, 0.3f, 1.9f}, {-0.4f, 0.22f, 0});
    shot("brow");
    place({1.6f, 2.4f, 3.4f}, {0.f, 0.6f, -0.5f});
    shot("hair");
    place({3.2f, 0.5f, 5.6f}, {0.05f, -0.1f, 0});
    shot("three-quarter");
    place({0.7f, 0.15f, 2.0f}, {0.3f, 0, 0});
    shot("eye");
    for (const char* side : {"Right", "Left"})
        if (lv::GameObject* lid = world.find(std::string("Head Root/Regular Eyes/") + side + " Upper Lid"))
            lid->localRotation = lv::angleAxis(scene::anatomy::kLidClosedAngle, lv::Vec3::right());
    world.step(0.016f); // the lower lids follow
    shot("eye-closed");
    for (const char* side : {"Right", "Left"})
        if (lv::GameObject* lid = world.find(std::string("Head Root/Regular Eyes/") + side + " Upper Lid"))
            lid->localRotation = lv::Quat::identity();
    world.step(0.016f);

    // Muscle view: skin faded, muscle models shown, the right lateral rectus pulling.
    if (lv::GameObject* regular = world.find("Head Root/Regular Eyes")) regular->setActive(false);
    if (lv::GameObject* muscles = world.find("Head Root/Muscle View Models")) muscles->setActive(true);
    if (head) {
        auto* r = head->getComponent<lv::SkinnedMeshRenderer>();
        r->sharedMaterials[0] = world.resources.material("Materials/Transparent Skin");
        r->material(0)->color.a = 0.12f;
    }
    if (lights) setGroup(lights, "Muscle View");
    if (lv::GameObject* m = world.find("Head Root/Muscle View Models/Right Eye Muscles")) {
        m->getComponent<lv::SkinnedMeshRenderer>()->setBlendShapeWeight(0, 100);
        if (auto* hl = m->find("Highlight"))
            hl->getComponent<lv::SkinnedMeshRenderer>()->material(5)->color.a = 0.8f;
        if (auto* dk = m->find("Darkening"))
            dk->getComponent<lv::SkinnedMeshRenderer>()->material(8)->color.a = 0.6f;
    }
    world.step(0.016f); // the hair, the top and the brows follow the skin's fade
    place({2.4f, 0.9f, 4.2f}, {0, 0, -0.1f});
    shot("muscles");
    place({0.9f, 0.4f, 1.5f}, {0.3f, 0, -0.1f});
    shot("muscles-close");

    // Pupil view: back to the face, the room dimmed, the flashlight in front of the right eye.
    if (lv::GameObject* regular = world.find("Head Root/Regular Eyes")) regular->setActive(true);
    if (lv::GameObject* muscles = world.find("Head Root/Muscle View Models")) muscles->setActive(false);
    if (head) {
        auto* r = head->getComponent<lv::SkinnedMeshRenderer>();
        r->sharedMaterials[0] = world.resources.material("Materials/Opaque Skin");
    }
    if (lights) setGroup(lights, "Pupils");
    world.step(0.016f);
    cam->setPosition(rest);
    cam->setRotation(lv::fromEuler({0, 180, 0}));
    if (lv::GameObject* tool = world.resources.instantiate(world, "Flashlight", cam)) {
        tool->localPosition = {-0.145f, -0.35f, 7.8f};
        if (auto* eye = world.find("Head Root/Regular Eyes/Right Eyeball Model"))
            eye->getComponent<lv::SkinnedMeshRenderer>()->setBlendShapeWeight(0, 10);
        if (auto* eye = world.find("Head Root/Regular Eyes/Left Eyeball Model"))
            eye->getComponent<lv::SkinnedMeshRenderer>()->setBlendShapeWeight(0, 10);
    }
    shot("pupils");
    return 0;
}
