#pragma once
// Releasers sit on a figure beside its Holder and are told of every release, after the object
// was let go and turned to face the holder and before "OnLoseObject". The mission releaser
// installs the released object into a matching empty slot within its own sensor's reach.
#include <memory>

#include "engine/scene/component.h"
#include "engine/sensors/volume_sensor.h"
#include "game/world/holding/holdable_object.h"
#include "game/world/holding/holdable_target_source.h"
#include "game/world/holding/holder.h"
#include "game/world/holding/sensor_target_list.h"
#include "game/world/holding/target_getter.h"

namespace game {

class HoldableReleaser : public engine::Behaviour {
  public:
    engine::Ref<engine::VolumeSensor> sensor;

    // The Holder on this object or below it, found at creation.
    Holder* GetHolder() const { return holder_.get(); }
    // What the sensor detects now (built on first use when the sensor was set late).
    SensorTargetList<HoldableObject>* TriggerSensorHandler() {
        return TrackSensor(triggerSensorHandler_, sensor.get());
    }
    virtual void OnRelease(HoldableObject* object);

    void Awake() override;

    template <class V>
    void Fields(V& v) {
        v("sensor", sensor);
    }

  private:
    engine::Ref<Holder> holder_;
    std::unique_ptr<SensorTargetList<HoldableObject>> triggerSensorHandler_;
};

class HoldableReleaserMission : public HoldableReleaser, public IHoldableTargetSource {
  public:
    TargetGetter targetGetter;

    // The slot to install the held object into: an empty, shown mission slot of its kind, the one
    // seen straight ahead, else the nearest. Empty when nothing is held.
    HoldableObject* GetTarget() override;
    // Installs, unless the carrier was knocked down (a drop from a hit never installs).
    void OnRelease(HoldableObject* object) override;

    template <class V>
    void Fields(V& v) {
        HoldableReleaser::Fields(v);
        v("targetGetter", targetGetter);
    }
};

}  // namespace game
