#include "engine/sensors/volume_sensor.h"

#include <algorithm>

#include "engine/data/registry.h"

namespace engine {

std::vector<GameObject*> VolumeSensor::Detected() const {
    std::vector<GameObject*> out;
    for (const auto& f : detected_)
        if (GameObject* o = f.alive.get()) out.push_back(o);
    return out;
}

bool VolumeSensor::IsDetected(const GameObject& object) const {
    return std::any_of(detected_.begin(), detected_.end(),
                       [&](const Found& f) { return f.alive.get() == &object; });
}

void VolumeSensor::OnTriggerEnter(Collider& other) {
    const bool known =
        std::any_of(inside_.begin(), inside_.end(), [&](const Inside& i) { return i.collider == &other; });
    if (!known) inside_.push_back({&other, Ref<Collider>(&other), &other.gameObject()});
    Refresh();
}

void VolumeSensor::OnTriggerExit(Collider& other) {
    GameObject* object = &other.gameObject();
    std::erase_if(inside_, [&](const Inside& i) { return i.collider == &other; });
    Refresh({object});
}

void VolumeSensor::FixedUpdate() {
    // Layers may change while inside. A collider destroyed since the last frame's end is still in
    // memory (it is freed there, after its exit is reported), so its object can be reported lost.
    std::vector<GameObject*> leaving;
    for (const Inside& i : inside_)
        if (!i.alive) leaving.push_back(i.object);
    std::erase_if(inside_, [](const Inside& i) { return !i.alive; });
    Refresh(leaving);
}

void VolumeSensor::OnDisable() {
    inside_.clear();
    Refresh();
}

void VolumeSensor::Refresh(const std::vector<GameObject*>& leaving) {
    auto wanted = [&](GameObject* object) {
        if (!IsActiveAndEnabled()) return false;
        for (const Inside& i : inside_)
            if (i.object == object && i.alive && detectionMask.Contains(object->layer())) return true;
        return false;
    };
    // Losses first, in detection order.
    std::vector<GameObject*> lost;
    for (auto it = detected_.begin(); it != detected_.end();) {
        GameObject* object = it->object;
        const bool alive = static_cast<bool>(it->alive);
        if (alive && wanted(object)) {
            ++it;
            continue;
        }
        // A destroyed object is reported only while its exit is being reported (it is still in
        // memory then); otherwise it just leaves the list.
        if (alive || std::find(leaving.begin(), leaving.end(), object) != leaving.end())
            lost.push_back(object);
        it = detected_.erase(it);
    }
    std::vector<GameObject*> found;
    for (const Inside& i : inside_) {
        if (!i.alive || std::find(found.begin(), found.end(), i.object) != found.end()) continue;
        const bool already = std::any_of(detected_.begin(), detected_.end(),
                                         [&](const Found& f) { return f.object == i.object; });
        if (!already && wanted(i.object)) found.push_back(i.object);
    }
    for (GameObject* o : found) detected_.push_back({o, Ref<GameObject>(o)});
    for (GameObject* o : lost) onObjectLost.Invoke(o);
    for (GameObject* o : found)
        if (IsDetected(*o)) onObjectDetected.Invoke(o);
}

bool ViewCone::Contains(const Vector3& point) const {
    const Vector3 to = point - origin();
    const float distance = Magnitude(to);
    if (distance > length) return false;
    if (distance < 1e-6f) return true;
    return Angle(direction(), to) <= angle * 0.5f;
}

ENGINE_REGISTER(VolumeSensor) {}
ENGINE_REGISTER(ViewCone) {}

}  // namespace engine
