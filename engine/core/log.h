#pragma once
// Module core: the log and its captures, Base64 text, file paths, whole-file reads and atomic
// replaces, locale-independent numbers; builds on no other module.
// Information, warning and error lines, each with an optional context whose name is put in front
// of the message: any object with a `name` member (a scene object, usually). Tests capture lines
// with LogCapture.
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string message;  // as passed, without the context prefix
    std::string context;  // name of the context object, empty when none
};

class Log {
  public:
    static void Info(std::string_view message, std::string_view context = {});
    static void Warning(std::string_view message, std::string_view context = {});
    static void Error(std::string_view message, std::string_view context = {});
    static void Write(LogLevel level, std::string_view message, std::string_view context = {});

    // With a context object (anything with a `name`); a null one gives a line without context.
    template <class Named>
    requires requires(const Named* c) { c->name; }
    static void Info(std::string_view message, const Named* context) {
        Write(LogLevel::Info, message, NameOf(context));
    }
    template <class Named>
    requires requires(const Named* c) { c->name; }
    static void Warning(std::string_view message, const Named* context) {
        Write(LogLevel::Warning, message, NameOf(context));
    }
    template <class Named>
    requires requires(const Named* c) { c->name; }
    static void Error(std::string_view message, const Named* context) {
        Write(LogLevel::Error, message, NameOf(context));
    }
    template <class Named>
    requires requires(const Named* c) { c->name; }
    static void Write(LogLevel level, std::string_view message, const Named* context) {
        Write(level, message, NameOf(context));
    }

    // A literal null context: a line without context (a null char pointer must not reach the
    // string overloads).
    static void Info(std::string_view message, std::nullptr_t) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message, std::nullptr_t) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message, std::nullptr_t) { Write(LogLevel::Error, message); }
    static void Write(LogLevel level, std::string_view message, std::nullptr_t) { Write(level, message); }

    // Silences the console sink (lines still reach captures). Used by quiet test runs.
    static void SetConsoleEnabled(bool enabled);

  private:
    template <class Named>
    static std::string_view NameOf(const Named* context) {
        return context ? std::string_view(context->name) : std::string_view();
    }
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
