#pragma once
// The debug overlay (toggled with F3): frame time, what drawing cost, and the log's last lines.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/window/gl/frame_stats.h"

namespace engine {

class DebugOverlay {
  public:
    DebugOverlay();

    bool visible = false;
    void Toggle() { visible = !visible; }
    // Lines the app keeps on screen whether or not the overlay shows (why the game cannot go on).
    std::vector<std::string> notice;

    // Called once a frame with the time since the last one: takes the new log lines.
    void Update(double frameMs);
    // What to show over the frame (nothing while hidden).
    std::vector<std::string> Lines(const FrameStats& last) const;

    static constexpr size_t kLogLines = 8;

  private:
    std::unique_ptr<LogCapture> capture_;
    std::deque<std::string> log_;
    double frameMs_ = 0;
};

}  // namespace engine
