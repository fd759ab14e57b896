/*
 * Sends each line first to the live captures and then to a coloured stderr logger, unless the
 * console is switched off. One LogState, built on first use, holds the list of captures, the
 * logger and the switch. A capture enters itself in the list when constructed and leaves it when
 * destroyed, so it receives just the lines written between the two.
 */
#include "engine/core/log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>

#include "engine/core/quote.h"

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    std::vector<LogCapture*> captures;
    std::shared_ptr<spdlog::logger> logger;
    std::atomic<bool> consoleEnabled{true};

    LogState() {
        logger = spdlog::stderr_color_mt("engine");
        logger->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
        logger->set_level(spdlog::level::info);
    }
};

LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

void Log::Info(std::string_view message, std::string_view context) {
    Write(LogLevel::Info, message, context);
}
void Log::Warning(std::string_view message, std::string_view context) {
    Write(LogLevel::Warning, message, context);
}
void Log::Error(std::string_view message, std::string_view context) {
    Write(LogLevel::Error, message, context);
}

void Log::Write(LogLevel level, std::string_view message, std::string_view context) {
    LogState& state = State();
    // Messages quote outside text (names, paths, file contents): keep the lines valid UTF-8.
    LogLine line{level, EscapeNonUtf8(message), EscapeNonUtf8(context)};
    {
        // Two locks are taken in a fixed order: this one, then the capture's own in Push. The
        // readers below take only the capture's. Keep that order, or two threads can block each
        // other. Holding this lock also makes a capture's destructor wait until the line has been
        // pushed.
        std::lock_guard lock(state.mutex);
        for (LogCapture* capture : state.captures) capture->Push(line);
    }
    if (!state.consoleEnabled.load(std::memory_order_relaxed)) return;
    const std::string text = line.context.empty() ? line.message : "[" + line.context + "] " + line.message;
    switch (level) {
        case LogLevel::Info:
            // Passed as a single argument, the text is logged as it stands, so braces in it are
            // not read as format fields.
            state.logger->info(text);
            break;
        case LogLevel::Warning:
            state.logger->warn(text);
            break;
        case LogLevel::Error:
            state.logger->error(text);
            break;
    }
}

void Log::SetConsoleEnabled(bool enabled) {
    State().consoleEnabled = enabled;
}

LogCapture::LogCapture() {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    state.captures.push_back(this);
}

LogCapture::~LogCapture() {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    std::erase(state.captures, this);
}

void LogCapture::Push(const LogLine& line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(line);
}

std::vector<LogLine> LogCapture::Lines() const {
    std::lock_guard lock(mutex_);
    // Returns a copy, so the caller can walk it while other threads go on logging.
    return lines_;
}

std::vector<std::string> LogCapture::Messages(LogLevel level) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& line : lines_)
        if (line.level == level) out.push_back(line.message);
    return out;
}

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& line) {
        // Searches the message alone, as stored after escaping; the context is not looked at.
        return line.level == level && line.message.find(fragment) != std::string::npos;
    });
}

size_t LogCapture::Count(LogLevel level) const {
    std::lock_guard lock(mutex_);
    return static_cast<size_t>(
        std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.level == level; }));
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace engine
