#pragma once
// Haptic feedback: the game asks for a haptic type and says whether a plain vibration may stand
// in where the device has no such haptic. The device SDK comes with the app; until then (and in
// tests) a stand-in records every request.
#include <memory>
#include <vector>

#include "engine/data/fields.h"

namespace engine {

enum class HapticTypes {
    Selection = 0,
    Success = 1,
    Warning = 2,
    Failure = 3,
    LightImpact = 4,
    MediumImpact = 5,
    HeavyImpact = 6,
    None = 7
};
ENGINE_ENUM_NAMES(HapticTypes, {HapticTypes::Selection, "Selection"}, {HapticTypes::Success, "Success"},
                  {HapticTypes::Warning, "Warning"}, {HapticTypes::Failure, "Failure"},
                  {HapticTypes::LightImpact, "LightImpact"}, {HapticTypes::MediumImpact, "MediumImpact"},
                  {HapticTypes::HeavyImpact, "HeavyImpact"}, {HapticTypes::None, "None"})

class HapticsDevice {
  public:
    virtual ~HapticsDevice() = default;
    virtual void Haptic(HapticTypes type, bool defaultToRegularVibrate) = 0;
    virtual void Vibrate() = 0;
};

// Records requests; plays nothing.
class RecordingHaptics : public HapticsDevice {
  public:
    struct Request {
        HapticTypes type;
        bool defaultToRegularVibrate;
        double time;  // unscaled seconds
    };
    void Haptic(HapticTypes type, bool defaultToRegularVibrate) override;
    void Vibrate() override { ++vibrations_; }

    const std::vector<Request>& requests() const { return requests_; }
    int vibrations() const { return vibrations_; }
    void Clear() {
        requests_.clear();
        vibrations_ = 0;
    }

  private:
    std::vector<Request> requests_;
    int vibrations_ = 0;
};

class Haptics {
  public:
    static void Haptic(HapticTypes type, bool defaultToRegularVibrate = false);
    static void Vibrate();
    static HapticsDevice& device();
    // Installs a device; nullptr goes back to a fresh recording stand-in.
    static void SetDevice(std::unique_ptr<HapticsDevice> device);
    // The stand-in when it is the device in use, else nullptr.
    static RecordingHaptics* recorder();
};

}  // namespace engine
