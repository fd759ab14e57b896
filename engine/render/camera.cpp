/*
 * Maps points between world, viewport and screen space, builds view and projection matrices, and
 * tracks the enabled cameras. World points are first moved into the camera's own space, then
 * projected to the 0..1 viewport, then scaled to the pixel rect; the way back runs the same steps
 * reversed. OnEnable and OnDisable maintain a shared list of raw pointers that main and allCameras
 * search, so a camera must leave it before its memory goes.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/data/registry.h"
#include "engine/platform/screen.h"

namespace engine {

namespace {
std::vector<Camera*>& Enabled() {
    static std::vector<Camera*> list;
    return list;
}
float TanHalfFov(float fieldOfView) {
    return std::tan(glm::radians(fieldOfView) * 0.5f);
}
}  // namespace

// Erasing here as well covers a camera destroyed while still listed; a pointer left behind would
// dangle in main and allCameras.
Camera::~Camera() {
    std::erase(Enabled(), this);
}
void Camera::OnEnable() {
    // The search keeps a repeated enable from listing a camera twice. A camera enabled again goes
    // to the end, which can change which one main finds first.
    if (std::find(Enabled().begin(), Enabled().end(), this) == Enabled().end()) Enabled().push_back(this);
}
void Camera::OnDisable() {
    std::erase(Enabled(), this);
}

Camera* Camera::main() {
    for (Camera* c : Enabled())
        if (c->IsActiveAndEnabled() && c->CompareTag("MainCamera")) return c;
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (Camera* c : Enabled())
        if (c->IsActiveAndEnabled()) out.push_back(c);
    // Stable, so cameras of equal depth keep the order in which they were enabled.
    std::stable_sort(out.begin(), out.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return out;
}

// Clamps the edges rather than the size, so a rect hanging off the screen is cut: x from -0.25 to
// 0.5 on an 800 pixel screen gives 0 to 400.
Rect Camera::pixelRect() const {
    const float w = float(Screen::width()), h = float(Screen::height());
    const float x0 = Clamp01(rect.xMin()) * w, y0 = Clamp01(rect.yMin()) * h;
    const float x1 = Clamp01(rect.xMax()) * w, y1 = Clamp01(rect.yMax()) * h;
    return Rect::MinMaxRect(x0, y0, x1, y1);
}

float Camera::aspect() const {
    if (aspect_ > 0) return aspect_;
    const Rect r = pixelRect();
    // A rect without height gives 1, avoiding a division by zero.
    return r.height > 0 ? r.width / r.height : 1.0f;
}

// At distance z the perspective view is z * tan(fov / 2) high on each side of the axis. With a 60
// degree view and z 10 that is about 5.77, so y 5.77 gives ny 1 and viewport y 1.
Vector3 Camera::CameraToViewport(const Vector3& p) const {
    float nx, ny;
    if (orthographic) {
        nx = p.x / (orthographicSize * aspect());
        ny = p.y / orthographicSize;
    } else {
        const float t = TanHalfFov(fieldOfView);
        // Keeps a point in the camera's plane from dividing by zero; the returned z is still the
        // original one.
        const float z = std::abs(p.z) > 1e-6f ? p.z : 1e-6f;
        nx = p.x / (z * t * aspect());
        ny = p.y / (z * t);
    }
    return Vector3((nx + 1) * 0.5f, (ny + 1) * 0.5f, p.z);
}

Vector3 Camera::ViewportToCamera(const Vector3& v) const {
    const float nx = v.x * 2 - 1, ny = v.y * 2 - 1;
    if (orthographic) return Vector3(nx * orthographicSize * aspect(), ny * orthographicSize, v.z);
    const float t = TanHalfFov(fieldOfView);
    return Vector3(nx * v.z * t * aspect(), ny * v.z * t, v.z);
}

// Cameras ignore their node's scale: only position and rotation place the view.
Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    const Transform& t = transform();
    return CameraToViewport(Inverse(t.rotation()) * (world - t.position()));
}
Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
    const Transform& t = transform();
    return t.position() + t.rotation() * ViewportToCamera(viewport);
}
Vector3 Camera::ViewportToScreenPoint(const Vector3& v) const {
    const Rect r = pixelRect();
    return Vector3(r.x + v.x * r.width, r.y + v.y * r.height, v.z);
}
Vector3 Camera::ScreenToViewportPoint(const Vector3& s) const {
    const Rect r = pixelRect();
    return Vector3(r.width > 0 ? (s.x - r.x) / r.width : 0, r.height > 0 ? (s.y - r.y) / r.height : 0, s.z);
}
Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}
Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const Vector3& viewport) const {
    // The incoming z is ignored: the ray starts on the near plane.
    const Vector3 onNear = ViewportToWorldPoint(Vector3(viewport.x, viewport.y, nearClipPlane));
    if (orthographic) return Ray(onNear, transform().forward());
    return Ray(onNear, onNear - transform().position());
}
Ray Camera::ScreenPointToRay(const Vector3& screen) const {
    return ViewportPointToRay(ScreenToViewportPoint(screen));
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    const Transform& t = transform();
    // Inverts translation times rotation, leaving scale out to agree with WorldToViewportPoint. Z
    // stays positive in front, as the left-handed projections below expect.
    return glm::inverse(glm::translate(Matrix4x4(1.0f), t.position()) * glm::mat4_cast(t.rotation()));
}

Matrix4x4 Camera::projectionMatrix() const {
    if (orthographic) {
        const float h = orthographicSize, w = orthographicSize * aspect();
        return glm::orthoLH_NO(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect(), nearClipPlane, farClipPlane);
}

}  // namespace engine

ENGINE_REGISTER(engine::Camera) {}
