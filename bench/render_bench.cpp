// Renderer cost per frame on whatever GL ES 3 the machine offers through EGL (llvmpipe in CI):
// a test scene of lit, transparent and cornea-like spheres, a backdrop, particles and an
// interface of panels, icons and labels at the desktop window's default size. Text layout is
// measured on its own, without GL.
#include "engine/camera.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphics.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/world.hpp"
#include "render/offscreen.hpp"
#include "render/renderer.hpp"
#include "render/text_layout.hpp"

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <cmath>

namespace {

std::shared_ptr<lv::Mesh> sphere(float radius, int rings, int segments) {
    auto m = std::make_shared<lv::Mesh>();
    for (int r = 0; r <= rings; ++r)
        for (int s = 0; s <= segments; ++s) {
            float theta = float(r) / float(rings) * 3.14159265f,
                  phi = float(s) / float(segments) * 6.2831853f;
            lv::Vec3 n{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
            m->positions.push_back(n * radius);
            m->normals.push_back(n);
            m->uvs.push_back({float(s) / float(segments), float(r) / float(rings)});
        }
    m->submeshes.resize(1);
    const uint32_t row = uint32_t(segments + 1);
    for (uint32_t r = 0; r < uint32_t(rings); ++r)
        for (uint32_t s = 0; s < uint32_t(segments); ++s) {
            uint32_t a = r * row + s, b = a + 1, c = a + row, d = c + 1;
            for (uint32_t i : {a, b, c, b, d, c}) m->submeshes[0].indices.push_back(i);
        }
    // Front faces turn clockwise seen from outside: the face normal points away from the centre.
    auto& idx = m->submeshes[0].indices;
    auto& p = m->positions;
    for (size_t t = 0; t + 2 < idx.size(); t += 3)
        if (lv::dot(lv::cross(p[idx[t + 1]] - p[idx[t]], p[idx[t + 2]] - p[idx[t]]),
                    p[idx[t]] + p[idx[t + 1]] + p[idx[t + 2]]) < 0)
            std::swap(idx[t + 1], idx[t + 2]);
    lv::Mesh::BlendShape grow{"grow", {}, {}};
    grow.deltaPositions = m->normals;
    for (auto& d : grow.deltaPositions) d = d * (radius * 0.1f);
    m->blendShapes.push_back(grow);
    return m;
}

std::shared_ptr<lv::Material> material(const char* shader, lv::Color c, int queue) {
    auto m = std::make_shared<lv::Material>();
    m->shader = shader;
    m->color = c;
    m->renderQueue = queue;
    m->floats["_Glossiness"] = 0.6f;
    m->floats["_Specular"] = 0.5f;
    m->floats["_Wrap"] = 0.3f;
    m->floats["_Rim"] = 0.3f;
    return m;
}

void buildTestScene(lv::World& world) {
    auto* cam = world.createRoot("Main Camera");
    cam->tag = "MainCamera";
    cam->localPosition = {0, 0, -10};
    cam->addComponent<lv::Camera>()->fieldOfView = 25;
    auto* grad = world.createRoot("Gradient");
    auto bd = material("backdrop", {1, 1, 1, 1}, 1000);
    bd->setColor("_BottomColor", {0.8f, 0.85f, 0.9f, 1});
    bd->setColor("_TopColor", {0.95f, 0.97f, 1, 1});
    grad->addComponent<lv::MeshRenderer>()->setSharedMaterial(0, bd);
    for (int i = 0; i < 3; ++i) {
        auto* l = world.createRoot("Light");
        l->setEulerAngles({20.f + 10.f * float(i), -40.f + 40.f * float(i), 0});
        l->addComponent<lv::Light>()->intensity = 0.5f;
    }
    auto skin = sphere(1.2f, 48, 64); // a head-sized sphere with about 6000 triangles
    auto eye = sphere(0.12f, 24, 32);
    struct Item {
        lv::Vec3 at;
        std::shared_ptr<lv::Mesh> mesh;
        const char* shader;
        lv::Color c;
        int queue;
    };
    const Item items[] = {
        {{0, 0, 0.3f}, skin, "lit", {0.9f, 0.75f, 0.65f, 1}, 2000},
        {{0.315f, 0.1f, -1.0f}, eye, "lit", {1, 1, 1, 1}, 2000},
        {{-0.315f, 0.1f, -1.0f}, eye, "lit", {1, 1, 1, 1}, 2000},
        {{0.315f, 0.1f, -1.01f}, eye, "cornea", {1, 1, 1, 0.05f}, 3000},
        {{-0.315f, 0.1f, -1.01f}, eye, "cornea", {1, 1, 1, 0.05f}, 3000},
        {{0, 0, 0.25f}, skin, "lit", {0.9f, 0.75f, 0.65f, 0.4f}, 3000},
    };
    for (const Item& it : items) {
        auto* o = world.createRoot("item");
        o->localPosition = it.at;
        auto* r = o->addComponent<lv::SkinnedMeshRenderer>();
        r->mesh = it.mesh;
        r->setSharedMaterial(0, material(it.shader, it.c, it.queue));
    }
    auto* sparks = world.createRoot("sparks");
    auto* ps = sparks->addComponent<lv::ParticleSystem>();
    ps->loop = true;
    ps->rate = 60;
    ps->lifetime = 1.5f;
    ps->speed = 0.8f;

    auto* canvasObj = world.createRoot("Canvas");
    auto* canvas = canvasObj->addComponent<lv::Canvas>();
    canvas->referenceResolution = {1180, 820};
    for (int i = 0; i < 12; ++i) {
        auto* row = canvasObj->createChild("row");
        auto* rt = row->addComponent<lv::RectTransform>();
        rt->setAnchors({0, 0}, {0, 0});
        rt->pivot = {0, 0};
        rt->setOffsets({20, 20 + 62.f * float(i)}, {340, 72 + 62.f * float(i)});
        auto* panel = row->addComponent<lv::Image>();
        panel->shape = lv::Image::Shape::RoundedRect;
        panel->cornerRadius = 14;
        panel->color = {1, 1, 1, 0.8f};
        auto* icon = row->createChild("icon");
        auto* irt = icon->addComponent<lv::RectTransform>();
        irt->setAnchors({0, 0}, {0, 1});
        irt->setOffsets({8, 8}, {44, -8});
        auto* ii = icon->addComponent<lv::Image>();
        ii->shape = lv::Image::Shape::Icon;
        ii->icon = "chevron-right";
        ii->color = {0.2f, 0.3f, 0.5f, 1};
        auto* label = row->createChild("label");
        auto* lrt = label->addComponent<lv::RectTransform>();
        lrt->setOffsets({52, 4}, {-8, -4});
        auto* t = label->addComponent<lv::Text>();
        t->text = "Superior oblique " + std::to_string(i * 10) + "\xC2\xB0";
        t->fontSize = 26;
        t->vAlign = lv::Text::VAlign::Middle;
        t->color = {0.1f, 0.1f, 0.15f, 1};
    }
    world.awakePending();
    ps->play();
}

void BM_DrawTestScene(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    render::Offscreen target;
    std::string err;
    if (!target.create(w, h, &err)) {
        state.SkipWithError(("no EGL context: " + err).c_str());
        return;
    }
    render::Renderer renderer;
    if (!renderer.init(&err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    lv::World world;
    world.clock.screenWidth = w;
    world.clock.screenHeight = h;
    buildTestScene(world);
    target.bind();
    float weight = 0;
    for (auto _ : state) {
        world.beginFrame(1.f / 30.f);
        // The blend shapes move every frame, as the pupils do.
        weight = std::fmod(weight + 3.f, 100.f);
        for (auto* r : world.findObjectsOfType<lv::SkinnedMeshRenderer>()) r->setBlendShapeWeight(0, weight);
        renderer.draw(world, w, h);
        glFinish();
        world.endFrame();
    }
    state.counters["drawCalls"] = renderer.lastFrame().drawCalls;
    state.counters["triangles"] = renderer.lastFrame().triangles;
    state.SetLabel(target.glRenderer());
}
BENCHMARK(BM_DrawTestScene)->Args({1180, 820})->Args({2532, 1170})->Unit(benchmark::kMillisecond);

void BM_LayoutParagraph(benchmark::State& state) {
    const std::string text =
        "The superior oblique depresses, abducts and intorts the eye; a palsy of the fourth "
        "cranial nerve lets the eye drift upwards and the head tilts away to compensate.";
    render::TextStyle style{24,   render::HAlign::Left,     render::VAlign::Top,
                            true, render::Overflow::Shrink, 12};
    for (auto _ : state) benchmark::DoNotOptimize(render::layoutText(text, {0, 0, 320, 120}, style));
}
BENCHMARK(BM_LayoutParagraph)->Unit(benchmark::kMicrosecond);

} // namespace
