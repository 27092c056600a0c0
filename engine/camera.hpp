// Cameras: a perspective projection from the camera object's pose. The camera looks along its
// forward axis; screen points are pixels with the origin at the lower left of the World's screen.
// The main camera is the enabled camera on an active object tagged "MainCamera".
#pragma once

#include "engine/physics.hpp"

namespace lv {

class Camera : public Component {
  public:
    LV_COMPONENT(Camera)
    float fieldOfView = 60; // vertical, degrees
    // On narrow (portrait) screens the vertical angle grows until at least this horizontal angle
    // is seen, so the subject keeps fitting the width. 0 turns the fit off.
    float minHorizontalFov = 0;
    float nearClip = 0.01f;
    float farClip = 100;
    Color background{0, 0, 0, 1};
    // Drawn after cameras of lower depth; a camera with `renders` false is used for rays only.
    int depth = 0;
    bool renders = true;

    float aspect() const;
    // The vertical angle actually used: fieldOfView, widened for minHorizontalFov.
    float effectiveFieldOfView(float aspectRatio) const;
    Mat4 view() const;
    Mat4 projection() const;
    Mat4 viewProjection() const { return projection() * view(); }
    Ray screenPointToRay(Vec2 screenPixels) const;
    // Screen pixels (origin lower left) and distance along forward; z < 0 behind the camera.
    Vec3 worldToScreenPoint(Vec3 p) const;

    static Camera* main(const World& world);
    // The camera on the object named exactly `name`, or nullptr.
    static Camera* byName(const World& world, std::string_view name);
};

} // namespace lv
