#pragma once
// The game's debug log: every message goes to the engine's info log and, when the scene has an
// on-screen console (a text on the object tagged "Console"), to the end of that text. There are
// no levels and no filters. The console belongs to its scene, so it starts empty at every load.
#include <string>

#include "engine/scene/ref.h"
#include "engine/ui/text.h"

namespace game {

class Logger : public engine::Behaviour {
  public:
    engine::Ref<engine::Text> console;

    // The logger to write through: the first active Logger (or derived component) of the loaded
    // scenes, else a new object "Logger" made for it. Never fails.
    static Logger& Instance();

    void Log(const std::string& message);

    template <class V>
    void Fields(V& v) {
        v("console", console);
    }

  private:
    static engine::Text* FindConsole();
    static inline engine::Ref<Logger> instance_;
};

}  // namespace game
