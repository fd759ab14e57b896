#pragma once
// The downloader's own logger: information, warning and error lines to the engine's log and, when
// its `console` is set, to the end of that text. The first logger of the scene is the instance; a
// later one removes its whole object. Without a logger (or with `disable` on) nothing is written.
#include <string>

#include "engine/core/log.h"
#include "engine/scene/ref.h"
#include "engine/ui/text.h"

namespace game {

class RAZLogger : public engine::Behaviour {
  public:
    engine::Ref<engine::Text> console;
    bool disable = false;

    static void Log(const std::string& message);
    static void LogWarning(const std::string& message);
    static void LogError(const std::string& message);
    // Empties the console of the instance, if it has one.
    static void Clear();

    // Empty when there is none or it was destroyed.
    static engine::Ref<RAZLogger> instance;

    void Awake() override;

    template <class V>
    void Fields(V& v) {
        v("console", console);
        v("disable", disable);
    }

  private:
    static void Write(engine::LogLevel level, const char* consolePrefix, const std::string& message);
};

}  // namespace game
