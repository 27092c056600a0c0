// Render data: what the renderer draws, without any graphics API.
//
// - Mesh: positions, normals, texture coordinates, one index list per material slot (sub-mesh),
//   and blend shapes (position and normal deltas, weight 100 = the full delta).
// - Texture: RGBA8 pixels, or a render target whose pixels the renderer draws (SceneCaptures).
// - Material: a shader name, the colour property "_Color" (its alpha fades the material), other
//   named colours and floats, an optional texture, and a render queue (below 2500 opaque, from
//   2500 on transparent, drawn in queue order, back to front within a queue).
// - MeshRenderer: a mesh with shared materials by slot; materials() gives the renderer its own
//   instances (copied from the shared ones on first use), as the simulator's fades and overlays
//   need. SkinnedMeshRenderer adds blend-shape weights.
// - Light, ParticleSystem and Animator (boolean parameters).
// `version` counters let the renderer re-upload only what changed.
#pragma once

#include "engine/object.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lv {

struct Mesh {
    std::string name;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<Color> colors; // optional per-vertex colours (multiplied with the material)
    struct SubMesh {
        std::vector<uint32_t> indices; // triangles
    };
    std::vector<SubMesh> submeshes;
    struct BlendShape {
        std::string name;
        std::vector<Vec3> deltaPositions;
        std::vector<Vec3> deltaNormals;
    };
    std::vector<BlendShape> blendShapes;
    uint64_t version = 1; // bumped by any change
    // Bumped instead of version when only the vertices' positions, normals or blend shapes
    // change and the triangles stay: the renderer then rewrites the vertices alone.
    uint64_t vertexVersion = 1;
    size_t triangleCount() const {
        size_t n = 0;
        for (auto& s : submeshes) n += s.indices.size() / 3;
        return n;
    }
};

struct Texture {
    std::string name;
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    uint64_t version = 1;
    // The renderer draws its pixels (rgba stays empty): a change of size or version makes the
    // GPU copy anew, blank until a capture draws into it.
    bool renderTarget = false;
};

class Camera;

// Views of the 3D scene drawn into render-target textures: the renderer takes the pending
// requests at the start of its next draw, before the frame's own drawing. For each request it
// runs `prepare` (which may pose the scene for this view: it runs on the frame loop's thread, after
// the frame's steps), then draws the 3D passes (meshes, the full-screen backdrop gradient, no
// interface) from `camera` into the rectangle (x, y, width, height: pixels of the target, origin
// lower left) of `target`, cleared to the camera's background first. After the last one it runs
// `finish` (which puts the scene back) and counts the views in `drawn`. Without a renderer
// (headless) requests stay pending until replaced; a new request replaces what is pending.
struct SceneCapture {
    std::shared_ptr<Texture> target;
    int x = 0, y = 0, width = 0, height = 0;
    const Camera* camera = nullptr;
    std::function<void()> prepare;
};
struct SceneCaptures {
    std::vector<SceneCapture> pending;
    std::function<void()> finish;
    uint64_t drawn = 0;
    // Replaces what is pending.
    void request(std::vector<SceneCapture> views, std::function<void()> finishAll) {
        pending = std::move(views);
        finish = std::move(finishAll);
    }
};

struct Material {
    std::string name;
    std::string shader = "lit";
    Color color{1, 1, 1, 1}; // "_Color"
    std::shared_ptr<Texture> texture;
    int renderQueue = 2000;
    // Looked up by any string (a literal makes no std::string on the way).
    std::map<std::string, Color, std::less<>> colors;
    std::map<std::string, float, std::less<>> floats;

    Color getColor(std::string_view prop) const {
        if (prop == "_Color") return color;
        auto it = colors.find(prop);
        return it == colors.end() ? Color{} : it->second;
    }
    void setColor(const std::string& prop, Color c) {
        if (prop == "_Color")
            color = c;
        else
            colors[prop] = c;
    }
    float getFloat(std::string_view prop, float fallback = 0) const {
        auto it = floats.find(prop);
        return it == floats.end() ? fallback : it->second;
    }
    bool isTransparent() const { return renderQueue >= 2500; }
};

// What a scene's first frame draws with, known before the scene is built: its lights and, for
// each kind of surface, the material's shader and texture and how it is drawn. A renderer may
// make the programs for it ahead of the scene.
struct FirstFrameLook {
    struct Surface {
        std::string shader;    // the material's shader ("lit", "cornea", ...)
        bool textured = false; // it has a texture
        bool blended = false;  // drawn blended: a transparent material, or a shader that always is
        int cull = 2;          // its "_Cull"
    };
    int lights = 0;              // how many lights it is drawn with
    bool directionalOnly = true; // whether all of them are directional
    std::vector<Surface> surfaces;
};

class MeshRenderer : public Component {
  public:
    LV_COMPONENT(MeshRenderer)
    std::shared_ptr<Mesh> mesh;
    std::vector<std::shared_ptr<Material>> sharedMaterials;
    bool visible = true;
    // When set, the mesh is drawn with this object's world pose instead of its own (a mesh bound to
    // one joint, such as an eyeball model that follows the eye's joint).
    GameObject* bone = nullptr;

    // The renderer's own material instances by slot, copied from the shared ones on first use.
    std::vector<std::shared_ptr<Material>>& materials() {
        if (!instanced_) {
            for (auto& m : sharedMaterials) m = m ? std::make_shared<Material>(*m) : nullptr;
            instanced_ = true;
        }
        return sharedMaterials;
    }
    Material* material(size_t slot = 0) {
        auto& ms = materials();
        return slot < ms.size() ? ms[slot].get() : nullptr;
    }
    void setSharedMaterial(size_t slot, std::shared_ptr<Material> m) {
        if (sharedMaterials.size() <= slot) sharedMaterials.resize(slot + 1);
        sharedMaterials[slot] = std::move(m);
    }

  private:
    bool instanced_ = false;
};

class SkinnedMeshRenderer : public MeshRenderer {
  public:
    LV_COMPONENT(SkinnedMeshRenderer)
    float getBlendShapeWeight(size_t i) const { return i < weights_.size() ? weights_[i] : 0.f; }
    void setBlendShapeWeight(size_t i, float w) {
        if (weights_.size() <= i) weights_.resize(i + 1, 0.f);
        weights_[i] = w;
    }
    const std::vector<float>& blendShapeWeights() const { return weights_; }

  private:
    std::vector<float> weights_;
};

class Light : public Component {
  public:
    LV_COMPONENT(Light)
    enum class Type { Directional, Point, Spot };
    Type type = Type::Directional;
    Color color{1, 1, 1, 1};
    float intensity = 1;
    float range = 10;     // point and spot
    float spotAngle = 30; // degrees, full cone
};

// A simple particle emitter: play() starts emitting, clear() removes live particles.
// Simulated on the frame's clock in update(); the renderer draws `particles()` as soft points.
class ParticleSystem : public Component {
  public:
    LV_COMPONENT(ParticleSystem)
    struct Particle {
        Vec3 position;
        Vec3 velocity;
        float age = 0;
        float lifetime = 1;
        float size = 0.1f;
    };
    float duration = 1; // seconds of emission after play()
    bool loop = false;
    float rate = 20; // particles per second
    int burst = 0;   // particles emitted at once on play()
    float lifetime = 1;
    float speed = 1;
    float spread = 30; // cone half-angle around forward, degrees
    float size = 0.1f;
    Vec3 gravity{0, 0, 0};
    Color color{1, 1, 1, 1};
    std::string shape = "dot"; // sprite shape the renderer draws: "dot", "heart", "spark"

    void play();
    void stop() { emitting_ = false; }
    void clear() { particles_.clear(); }
    bool isPlaying() const { return emitting_ || !particles_.empty(); }
    const std::vector<Particle>& particles() const { return particles_; }
    void update() override;

  private:
    std::vector<Particle> particles_;
    bool emitting_ = false;
    double emitStart_ = 0;
    float carry_ = 0;
    void emit(int n);
};

// A vertical colour gradient drawn behind the 3D scene, filling the screen rectangle of the
// interface element it sits on (the app's backdrop).
class Backdrop : public Component {
  public:
    LV_COMPONENT(Backdrop)
    Color bottom{0.80f, 0.85f, 0.90f, 1};
    Color top{0.95f, 0.97f, 1.00f, 1};
};

// An animation state machine reduced to what the simulator uses: boolean parameters.
class Animator : public Component {
  public:
    LV_COMPONENT(Animator)
    void setBool(const std::string& name, bool v) { bools_[name] = v; }
    bool getBool(const std::string& name) const {
        auto it = bools_.find(name);
        return it != bools_.end() && it->second;
    }
    const std::map<std::string, bool>& bools() const { return bools_; }

  private:
    std::map<std::string, bool> bools_;
};

} // namespace lv
