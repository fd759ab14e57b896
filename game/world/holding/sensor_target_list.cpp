/*
 * Keeps a list of components in step with a volume sensor by listening to its two events,
 * appending on a detection and erasing by source object on a loss.
 */
#include "game/world/holding/sensor_target_list.h"

#include <algorithm>

namespace game {

SensorTargetListBase::SensorTargetListBase(engine::VolumeSensor* sensor) : sensor_(sensor) {
    if (!sensor) return;
    // The lambdas hold their own weak copy, since reading the member through a destroyed list
    // would itself be invalid. The list is not filled here because Find is pure virtual until the
    // derived part exists.
    std::weak_ptr<bool> alive = alive_;
    detected_ = sensor->onObjectDetected.AddListener([this, alive](engine::GameObject* o) {
        if (!alive.expired()) OnDetected(o);
    });
    lost_ = sensor->onObjectLost.AddListener([this, alive](engine::GameObject* o) {
        if (!alive.expired()) OnLostDetection(o);
    });
}

SensorTargetListBase::~SensorTargetListBase() {
    alive_.reset();
    if (engine::VolumeSensor* sensor = sensor_.get()) {
        sensor->onObjectDetected.RemoveListener(detected_);
        sensor->onObjectLost.RemoveListener(lost_);
    }
}

void SensorTargetListBase::OnDetected(engine::GameObject* object) {
    if (!object) return;
    if (engine::Component* found = Find(*object))
        entries_.push_back({object, engine::Ref<engine::Component>(found)});
}

void SensorTargetListBase::OnLostDetection(engine::GameObject* object) {
    // Only the first match goes: after two detections of one object, one loss leaves the later
    // entry.
    auto it =
        std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.source == object; });
    if (it != entries_.end()) entries_.erase(it);
}

void SensorTargetListBase::Rebuild() {
    entries_.clear();
    if (engine::VolumeSensor* sensor = sensor_.get())
        for (engine::GameObject* o : sensor->Detected()) OnDetected(o);
}

}  // namespace game
