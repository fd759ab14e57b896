#pragma once
// Cameras: perspective or orthographic projection of the world onto the screen (engine/platform/
// screen.h gives its size). Screen points are pixels from the lower-left corner with z the
// distance in front of the camera along its forward axis; viewport points are the same in 0..1
// of the camera's rect.
#include <vector>

#include "engine/data/fields.h"
#include "engine/scene/game_object.h"

namespace engine {

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };
ENGINE_ENUM_NAMES(CameraClearFlags, {CameraClearFlags::Skybox, "Skybox"},
                  {CameraClearFlags::SolidColor, "SolidColor"}, {CameraClearFlags::Depth, "Depth"},
                  {CameraClearFlags::Nothing, "Nothing"})

class Camera : public Behaviour {
  public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half the view height in world units
    float depth = 0.0f;             // cameras draw in increasing depth
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 0.0f};
    int cullingMask = -1;
    Rect rect{0, 0, 1, 1};  // normalised viewport on the screen

    // The drawn area of the screen in pixels.
    Rect pixelRect() const;
    int pixelWidth() const { return static_cast<int>(pixelRect().width); }
    int pixelHeight() const { return static_cast<int>(pixelRect().height); }
    // Width over height of the pixel rect unless set.
    float aspect() const;
    void setAspect(float value) { aspect_ = value; }
    void ResetAspect() { aspect_ = 0; }

    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    Vector3 ScreenToViewportPoint(const Vector3& screen) const;
    Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
    // From the near plane through the point (straight ahead for an orthographic camera).
    Ray ScreenPointToRay(const Vector3& screen) const;
    Ray ViewportPointToRay(const Vector3& viewport) const;

    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 projectionMatrix() const;

    // The first enabled camera tagged "MainCamera" on an active object, or nullptr.
    static Camera* main();
    static std::vector<Camera*> allCameras();

    template <class V>
    void Fields(V& v) {
        v("fieldOfView", fieldOfView);
        v("nearClipPlane", nearClipPlane);
        v("farClipPlane", farClipPlane);
        v("orthographic", orthographic);
        v("orthographicSize", orthographicSize);
        v("depth", depth);
        v("clearFlags", clearFlags);
        v("backgroundColor", backgroundColor);
        v("cullingMask", cullingMask);
        v("rect", rect);
    }

    void OnEnable() override;
    void OnDisable() override;
    ~Camera() override;

  private:
    // Camera-space point (x right, y up, z forward) of a viewport point at depth z, and back.
    Vector3 ViewportToCamera(const Vector3& viewport) const;
    Vector3 CameraToViewport(const Vector3& local) const;
    float aspect_ = 0;
};

}  // namespace engine
