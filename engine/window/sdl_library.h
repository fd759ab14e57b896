#pragma once
// SDL's subsystems, started by whoever needs one and ended with the last user, so the window and
// the sound device can come and go in any order.
#include <cstdint>

namespace engine::detail {

class SdlSubsystem {
  public:
    // Throws std::runtime_error with SDL's reason when the subsystem does not start.
    explicit SdlSubsystem(uint32_t flags);
    ~SdlSubsystem();
    SdlSubsystem(const SdlSubsystem&) = delete;
    SdlSubsystem& operator=(const SdlSubsystem&) = delete;

  private:
    uint32_t flags_;
};

}  // namespace engine::detail
