/*
 * Gathers frame times and log lines and turns them into the text to show. Update works whether or
 * not the overlay is visible, moving captured log lines into a queue that drops its oldest beyond
 * kLogLines, so recent ones are there when it opens. Lines changes nothing and puts the notice
 * first.
 */
#include "engine/window/debug_overlay.h"

#include <cstdio>

namespace engine {

namespace {

std::string Format(const char* format, double a, double b = 0, double c = 0) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, a, b, c);
    return buffer;
}

const char* LevelTag(LogLevel level) {
    switch (level) {
        case LogLevel::Warning:
            return "[warning] ";
        case LogLevel::Error:
            return "[error] ";
        default:
            return "[info] ";
    }
}

}  // namespace

DebugOverlay::DebugOverlay() : capture_(std::make_unique<LogCapture>()) {}

void DebugOverlay::Update(double frameMs) {
    // Smoothed, so the figure can be read.
    frameMs_ = frameMs_ <= 0 ? frameMs : frameMs_ * 0.9 + frameMs * 0.1;
    for (const LogLine& line : capture_->Lines()) {
        std::string text = LevelTag(line.level);
        if (!line.context.empty()) text += line.context + ": ";
        text += line.message;
        // 87 characters and three dots make 90.
        if (text.size() > 90) text = text.substr(0, 87) + "...";
        log_.push_back(std::move(text));
        if (log_.size() > kLogLines) log_.pop_front();
    }
    // Otherwise the next Update would add the same lines again.
    capture_->Clear();
}

std::vector<std::string> DebugOverlay::Lines(const FrameStats& last) const {
    std::vector<std::string> lines = notice;
    if (!visible) return lines;
    lines.push_back(Format("frame %.1f ms (%.0f fps)", frameMs_, frameMs_ > 0 ? 1000.0 / frameMs_ : 0.0));
    lines.push_back(Format("drawing: ours %.2f ms, OpenGL %.2f ms", last.prepareMs, last.submitMs));
    lines.push_back(Format("draw calls %.0f, triangles %.0f, renderers %.0f", last.drawCalls, last.triangles,
                           last.renderers));
    lines.insert(lines.end(), log_.begin(), log_.end());
    return lines;
}

}  // namespace engine
