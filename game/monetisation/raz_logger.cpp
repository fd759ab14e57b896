/*
 * Sends each log line two ways: to the engine's log and, when the scene's logger has a console
 * text, to the end of that text. The three public log calls differ in level and prefix and meet in
 * Write, which needs Awake to have stored the instance first.
 */
#include "game/monetisation/raz_logger.h"

#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace game {

engine::Ref<RAZLogger> RAZLogger::instance;

void RAZLogger::Awake() {
    if (instance && instance.get() != this) {
        engine::Destroy(gameObject());
        return;
    }
    instance = this;
}

void RAZLogger::Write(engine::LogLevel level, const char* consolePrefix, const std::string& message) {
    RAZLogger* logger = instance.get();
    // With no instance the line is dropped, not kept for later.
    if (!logger || logger->disable) return;
    engine::Log::Write(level, message);
    if (engine::Text* text = logger->console.get()) {
        std::string grown = text->text();
        // Six spare characters hold the longest prefix, five, and the line break, so the appends
        // need no second allocation.
        grown.reserve(grown.size() + message.size() + 6);
        grown += consolePrefix;
        grown += message;
        grown += '\n';
        text->setText(std::move(grown));
    }
}

void RAZLogger::Log(const std::string& message) {
    Write(engine::LogLevel::Info, "", message);
}
void RAZLogger::LogWarning(const std::string& message) {
    Write(engine::LogLevel::Warning, "!!!!!", message);
}
void RAZLogger::LogError(const std::string& message) {
    Write(engine::LogLevel::Error, "?????", message);
}

void RAZLogger::Clear() {
    if (RAZLogger* logger = instance.get())
        if (engine::Text* text = logger->console.get()) text->setText("");
}

ENGINE_REGISTER(RAZLogger) {}

}  // namespace game
