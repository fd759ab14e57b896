#pragma once
// The game components of one kind behind what a volume sensor detects. A detected object maps to
// the nearest component T on itself or its ancestors (a child collider maps to its holdable); an
// object with none there maps to nothing, so floors, walls and figures never list whatever a
// level root or a figure happens to hold below it. A loss removes exactly the entry its detection
// appended, whatever became of the object since (a slot hidden when filled still leaves).
#include <memory>
#include <vector>

#include "engine/scene/game_object.h"
#include "engine/scene/ref.h"
#include "engine/sensors/volume_sensor.h"

namespace game {

class SensorTargetListBase {
  public:
    SensorTargetListBase(const SensorTargetListBase&) = delete;
    SensorTargetListBase& operator=(const SensorTargetListBase&) = delete;
    virtual ~SensorTargetListBase();

    engine::VolumeSensor* Sensor() const { return sensor_.get(); }

    void OnDetected(engine::GameObject* object);
    void OnLostDetection(engine::GameObject* object);
    // Forgets everything and lists what the sensor detects now, in its order.
    void Rebuild();

  protected:
    explicit SensorTargetListBase(engine::VolumeSensor* sensor);
    virtual engine::Component* Find(const engine::GameObject& object) const = 0;

    struct Entry {
        const engine::GameObject* source;  // identity only: the object whose detection appended it
        engine::Ref<engine::Component> target;
    };
    std::vector<Entry> entries_;

  private:
    engine::Ref<engine::VolumeSensor> sensor_;
    engine::EventBase::ListenerId detected_ = 0;
    engine::EventBase::ListenerId lost_ = 0;
    // Callbacks check it, so none reaches a list destroyed while the sensor is delivering.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

template <class T>
class SensorTargetList final : public SensorTargetListBase {
  public:
    // Subscribes to the sensor; the list starts empty.
    explicit SensorTargetList(engine::VolumeSensor* sensor) : SensorTargetListBase(sensor) {}

    // In order of detection; the same component may stand more than once, and a destroyed one
    // reads as empty.
    std::vector<engine::Ref<T>> Targets() const {
        std::vector<engine::Ref<T>> out;
        out.reserve(entries_.size());
        for (const Entry& e : entries_) out.emplace_back(static_cast<T*>(e.target.get()));
        return out;
    }
    // Entries set here belong to no detection, so no loss removes them.
    void SetTargets(const std::vector<engine::Ref<T>>& targets) {
        entries_.clear();
        for (const auto& t : targets) entries_.push_back({nullptr, engine::Ref<engine::Component>(t.get())});
    }

  protected:
    engine::Component* Find(const engine::GameObject& object) const override {
        return object.GetComponentInParent<T>();
    }
};

// Keeps `list` built over `sensor`: a sensor set or changed after creation gets a new list, filled
// from what it detects now. Without a sensor the list stays as it is.
template <class T>
SensorTargetList<T>* TrackSensor(std::unique_ptr<SensorTargetList<T>>& list, engine::VolumeSensor* sensor) {
    if (sensor && (!list || list->Sensor() != sensor)) {
        list = std::make_unique<SensorTargetList<T>>(sensor);
        list->Rebuild();
    }
    return list.get();
}

}  // namespace game
