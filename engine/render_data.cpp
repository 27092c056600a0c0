/*
 * Simulates a particle emitter on the world's clock: play() starts a run with a burst, and
 * update() moves and expires live particles before emitting new ones.
 */
#include "engine/render_data.hpp"

#include "engine/world.hpp"

namespace lv {

void ParticleSystem::play() {
    emitting_ = true;
    emitStart_ = world().clock.time;
    carry_ = 0;
    emit(burst);
}

void ParticleSystem::emit(int n) {
    GameObject& o = gameObject();
    Vec3 origin = o.position();
    Quat rot = o.rotation();
    Random& rnd = world().random;
    for (int i = 0; i < n; ++i) {
        // A direction within the cone around forward.
        float yaw = rnd.range(-spread, spread), pitch = rnd.range(-spread, spread);
        Vec3 dir = rot * (fromEuler({pitch, yaw, 0}) * Vec3::forward());
        particles_.push_back({origin, dir * speed, 0, lifetime, size});
    }
}

void ParticleSystem::update() {
    float dt = world().clock.deltaTime;
    for (auto& p : particles_) {
        p.age += dt;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    // Checked after the simulation, so live particles finish their flight once emission stops.
    if (!emitting_) return;
    if (!loop && world().clock.time - emitStart_ > duration) {
        emitting_ = false;
        return;
    }
    // Carries fractions between frames: at 20 per second and 0.04 s steps, 0.8 emits none, then
    // 1.6 emits one and keeps 0.6.
    carry_ += rate * dt;
    int n = int(carry_);
    carry_ -= float(n);
    emit(n);
}

} // namespace lv
