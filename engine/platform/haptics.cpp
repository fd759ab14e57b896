/*
 * Forwards haptic requests to one device shared by the whole program. It starts as a recorder, and
 * SetDevice swaps it, which destroys the old one.
 */
#include "engine/platform/haptics.h"

#include "engine/time/time.h"

namespace engine {

namespace {
std::unique_ptr<HapticsDevice>& Device() {
    static std::unique_ptr<HapticsDevice> device = std::make_unique<RecordingHaptics>();
    return device;
}
}  // namespace

void RecordingHaptics::Haptic(HapticTypes type, bool defaultToRegularVibrate) {
    requests_.push_back({type, defaultToRegularVibrate, Time::unscaledTime()});
}

void Haptics::Haptic(HapticTypes type, bool defaultToRegularVibrate) {
    Device()->Haptic(type, defaultToRegularVibrate);
}
void Haptics::Vibrate() {
    Device()->Vibrate();
}
HapticsDevice& Haptics::device() {
    return *Device();
}
void Haptics::SetDevice(std::unique_ptr<HapticsDevice> device) {
    // Null is replaced by a fresh recorder, so callers can dereference the device without a check.
    Device() = device ? std::move(device) : std::make_unique<RecordingHaptics>();
}
RecordingHaptics* Haptics::recorder() {
    return dynamic_cast<RecordingHaptics*>(Device().get());
}

}  // namespace engine
