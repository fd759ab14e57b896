#pragma once
// The engine's log: information, warning and error lines over spdlog, each with an optional
// context object whose name is put in front of the message. Tests capture lines with LogCapture.
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Object;

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string message;  // as passed, without the context prefix
    std::string context;  // name of the context object, empty when none
};

class Log {
  public:
    static void Info(std::string_view message, const Object* context = nullptr);
    static void Warning(std::string_view message, const Object* context = nullptr);
    static void Error(std::string_view message, const Object* context = nullptr);
    static void Write(LogLevel level, std::string_view message, const Object* context = nullptr);

    // Silences the console sink (lines still reach captures). Used by quiet test runs.
    static void SetConsoleEnabled(bool enabled);
};

// Records every line written while it lives. Captures nest; each sees every line.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> Lines() const;
    std::vector<std::string> Messages(LogLevel level) const;
    bool Contains(LogLevel level, std::string_view fragment) const;
    size_t Count(LogLevel level) const;
    void Clear();

  private:
    friend class Log;
    void Push(const LogLine& line);
    mutable std::mutex mutex_;
    std::vector<LogLine> lines_;
};

}  // namespace engine
