#pragma once
// Module sensors: what is inside trigger volumes; builds on physics, scene and data.
// VolumeSensor: what is inside the trigger colliders of its object, by game object. An object
// counts once, however many of its colliders are inside; it is lost when its last collider
// leaves (for any reason the physics reports an exit), when its layer leaves the mask while it is
// inside (and detected again when the layer comes back), and when the sensor is disabled. Events
// come from the fixed step, after the physics step; a listener may unsubscribe while they run.
#include <vector>

#include "engine/data/event.h"
#include "engine/physics/collider.h"
#include "engine/physics/layer_mask.h"
#include "engine/scene/game_object.h"

namespace engine {

class VolumeSensor : public Behaviour {
  public:
    LayerMask detectionMask = LayerMask::Everything;
    Event<GameObject*> onObjectDetected;
    Event<GameObject*> onObjectLost;

    // The detected objects in the order they were detected; never a destroyed one.
    std::vector<GameObject*> Detected() const;
    bool IsDetected(const GameObject& object) const;

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    void FixedUpdate() override;
    void OnDisable() override;

    template <class V>
    void Fields(V& v) {
        v("detectionMask", detectionMask);
        v("onObjectDetected", onObjectDetected);
        v("onObjectLost", onObjectLost);
    }

  private:
    struct Inside {
        const Collider* collider;  // identity only; the ref tells whether it still exists
        Ref<Collider> alive;
        GameObject* object;
    };
    struct Found {
        GameObject* object;
        Ref<GameObject> alive;
    };
    // Brings the detected list in line with the colliders inside; `leaving` are objects whose
    // memory is still valid although they may be being destroyed (their exit is being reported).
    void Refresh(const std::vector<GameObject*>& leaving = {});

    std::vector<Inside> inside_;
    std::vector<Found> detected_;
};

// ViewCone: a view volume's geometry: its node's position and forward axis, and a length.
class ViewCone : public Behaviour {
  public:
    float length = 5;
    float angle = 60;  // full opening, in degrees

    Vector3 origin() const { return transform().position(); }
    Vector3 direction() const { return transform().forward(); }
    Vector3 end() const { return origin() + direction() * length; }
    // Whether a point lies within the cone.
    bool Contains(const Vector3& point) const;

    template <class V>
    void Fields(V& v) {
        v("length", length);
        v("angle", angle);
    }
};

}  // namespace engine
