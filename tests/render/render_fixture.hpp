// Shared pieces of the render tests: small procedural meshes, a scene with a camera, a backdrop
// and a light, and an offscreen target made once per test program.
#pragma once

#include "engine/camera.hpp"
#include "engine/render_data.hpp"
#include "engine/world.hpp"
#include "render/offscreen.hpp"
#include "render/renderer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace rt {

// A sphere whose triangles turn clockwise seen from outside.
inline std::shared_ptr<lv::Mesh> sphere(float radius, int rings = 24, int segments = 32) {
    auto m = std::make_shared<lv::Mesh>();
    m->name = "sphere";
    for (int r = 0; r <= rings; ++r) {
        float v = float(r) / float(rings), theta = v * 3.14159265f;
        for (int s = 0; s <= segments; ++s) {
            float u = float(s) / float(segments), phi = u * 6.2831853f;
            lv::Vec3 n{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
            m->positions.push_back(n * radius);
            m->normals.push_back(n);
            m->uvs.push_back({u, v});
        }
    }
    m->submeshes.resize(1);
    auto& idx = m->submeshes[0].indices;
    const uint32_t row = uint32_t(segments + 1);
    for (uint32_t r = 0; r < uint32_t(rings); ++r)
        for (uint32_t s = 0; s < uint32_t(segments); ++s) {
            uint32_t a = r * row + s, b = a + 1, c = a + row, d = c + 1;
            for (uint32_t i : {a, c, b, b, c, d}) idx.push_back(i);
        }
    // Make sure of the winding: the first triangle's face normal must point outwards.
    auto& p = m->positions;
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        lv::Vec3 f = lv::cross(p[idx[t + 1]] - p[idx[t]], p[idx[t + 2]] - p[idx[t]]);
        lv::Vec3 mid = (p[idx[t]] + p[idx[t + 1]] + p[idx[t + 2]]) / 3.f;
        if (lv::dot(f, mid) < 0) std::swap(idx[t + 1], idx[t + 2]);
    }
    return m;
}

// A unit quad in the xy plane facing -z (towards a camera on the -z side).
inline std::shared_ptr<lv::Mesh> quad(float size = 1) {
    auto m = std::make_shared<lv::Mesh>();
    float h = size / 2;
    m->positions = {{-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}};
    m->normals.assign(4, {0, 0, -1});
    m->uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    m->submeshes = {{{0, 3, 2, 0, 2, 1}}};
    return m;
}

inline std::shared_ptr<lv::Material> material(const std::string& shader, lv::Color c, int queue = 2000) {
    auto m = std::make_shared<lv::Material>();
    m->name = shader;
    m->shader = shader;
    m->color = c;
    m->renderQueue = queue;
    return m;
}

inline lv::MeshRenderer* addMesh(lv::GameObject* o, std::shared_ptr<lv::Mesh> mesh,
                                 std::shared_ptr<lv::Material> mat) {
    auto* r = o->addComponent<lv::MeshRenderer>();
    r->mesh = std::move(mesh);
    r->setSharedMaterial(0, std::move(mat));
    return r;
}

inline const lv::Color kBottom{0.1f, 0.2f, 0.4f, 1}, kTop{0.6f, 0.7f, 0.9f, 1};

// Camera at (0, 0, -6) looking along +z, a backdrop and one white directional light from the
// upper left front.
struct Scene {
    lv::World world;
    lv::Camera* camera = nullptr;
    lv::Light* light = nullptr;
    explicit Scene(int w = 160, int h = 120) {
        world.clock.screenWidth = w;
        world.clock.screenHeight = h;
        auto* cam = world.createRoot("Main Camera");
        cam->tag = "MainCamera";
        cam->localPosition = {0, 0, -6};
        camera = cam->addComponent<lv::Camera>();
        camera->fieldOfView = 30;
        auto* grad = world.createRoot("Gradient");
        auto bd = material("backdrop", {1, 1, 1, 1});
        bd->setColor("_BottomColor", kBottom);
        bd->setColor("_TopColor", kTop);
        grad->addComponent<lv::MeshRenderer>()->setSharedMaterial(0, bd);
        auto* l = world.createRoot("Light");
        l->setEulerAngles({30, 30, 0});
        light = l->addComponent<lv::Light>();
    }
};

struct Pixel {
    int r, g, b, a;
};

class RenderTest : public ::testing::Test {
  protected:
    static inline render::Offscreen* target = nullptr;
    static inline render::Renderer* renderer = nullptr;
    static inline std::string skipReason;

    static void SetUpTestSuite() {
        if (target || !skipReason.empty()) return;
        auto t = std::make_unique<render::Offscreen>();
        std::string err;
        if (!t->create(160, 120, &err)) {
            skipReason = err;
            return;
        }
        auto r = std::make_unique<render::Renderer>();
        if (!r->init(&err)) {
            ADD_FAILURE() << "renderer init: " << err;
            skipReason = err;
            return;
        }
        target = t.release();
        renderer = r.release();
    }

    void SetUp() override {
        if (!target) GTEST_SKIP() << "no EGL surfaceless OpenGL ES 3 context on this machine: " << skipReason;
    }

    std::vector<uint8_t> pixels;
    int width = 0, height = 0;

    // What `fresh`, set up anew (nothing kept from the frames it drew before), draws of `world`
    // at the size of the last draw: the picture a renderer keeping state must match.
    std::vector<uint8_t> drawnFresh(render::Renderer& fresh, lv::World& world) {
        std::string err;
        EXPECT_TRUE(fresh.init(&err)) << err;
        target->bind();
        fresh.draw(world, width, height);
        std::vector<uint8_t> out;
        EXPECT_TRUE(target->capture(out));
        return out;
    }

    void draw(lv::World& world) {
        width = world.clock.screenWidth;
        height = world.clock.screenHeight;
        std::string err;
        ASSERT_TRUE(target->resize(width, height, &err)) << err;
        target->bind();
        renderer->draw(world, width, height);
        ASSERT_TRUE(target->capture(pixels));
        // LV_RENDER_TEST_DUMP=<folder> keeps every drawn frame as a PNG, to look at.
        if (const char* dir = std::getenv("LV_RENDER_TEST_DUMP")) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            std::string path =
                std::string(dir) + "/" + info->name() + "-" + std::to_string(++dumped) + ".png";
            render::writePng(path, width, height, pixels, nullptr);
        }
    }
    int dumped = 0;
    // (x, y) with the origin at the lower left, as screen points are.
    Pixel at(int x, int y) const {
        size_t i = (size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }
    static int diff(Pixel a, Pixel b) {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    }
    static int luma(Pixel p) { return p.r * 3 + p.g * 6 + p.b; }
};

} // namespace rt
