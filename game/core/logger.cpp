/*
 * Appends each message as a line to the on-screen console, if one is found, and then writes it to
 * the engine log. Instance caches the logger, and both it and Log find the console by tag.
 */
#include "game/core/logger.h"

#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace game {

namespace {
constexpr const char* kConsoleTag = "Console";
}

Logger& Logger::Instance() {
    if (!instance_) instance_ = engine::FindObjectOfType<Logger>();
    if (!instance_) {
        Logger& made = engine::GameObject::Create("Logger").AddComponent<Logger>();
        made.console = FindConsole();
        instance_ = &made;
    }
    return *instance_;
}

engine::Text* Logger::FindConsole() {
    // A scene without a console is normal: messages then reach the log only.
    try {
        if (engine::GameObject* o = engine::GameObject::FindWithTag(kConsoleTag))
            return o->GetComponent<engine::Text>();
    } catch (const std::exception&) {
    }
    return nullptr;
}

void Logger::Log(const std::string& message) {
    // The reference empties when the console is destroyed, so the search is repeated on each
    // message until one is found.
    if (!console) console = FindConsole();
    if (engine::Text* text = console.get()) {
        std::string grown = text->text();
        grown.reserve(grown.size() + message.size() + 1);
        grown += message;
        grown += '\n';
        text->setText(std::move(grown));
    }
    engine::Log::Info(message);
}

ENGINE_REGISTER(Logger) {
    type.Op("Log", &Logger::Log);
}

}  // namespace game
