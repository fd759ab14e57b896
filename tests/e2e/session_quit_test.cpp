#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <functional>

#include "engine/platform/application.h"
#include "engine/prefs/player_prefs.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "tests/e2e/mission_session.h"
#include "tests/support/world_fixture.h"

namespace stash {
namespace {

int g_quits = 0;

// Counts the quit callbacks and stores a key in the last one, which the final write must keep.
class QuitProbe : public engine::Behaviour {
  public:
    std::function<void()> onUpdate;
    void Update() override {
        if (onUpdate) onUpdate();
    }
    void OnApplicationQuit() override {
        ++g_quits;
        engine::PlayerPrefs::SetInt("QuitSeen", g_quits);
    }
};

std::string FileText(const std::filesystem::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SessionQuit, EveryEndOfARunSendsOneQuitBeforeTheLastWrite) {
    struct Case {
        const char* name;
        std::function<void(GameSession&)> setUp;
        bool run;
    };
    const Case cases[] = {
        {"--frames", [](GameSession&) {}, true},
        {"Application::Quit",
         [](GameSession&) {
             auto* probe = engine::FindObjectOfType<QuitProbe>();
             probe->onUpdate = [] { engine::Application::Quit(); };
         },
         true},
        {"SIGTERM",
         [](GameSession&) {
             auto* probe = engine::FindObjectOfType<QuitProbe>();
             probe->onUpdate = [] { std::raise(SIGTERM); };
         },
         true},
        {"~GameSession", [](GameSession& session) { session.Tick(0.02f); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempDir data;
        g_quits = 0;
        auto options = MissionOptions(data.path());
        options.frames = 20;
        int64_t frames = 0;
        {
            GameSession session(options);
            engine::GameObject::Create("QuitProbe").AddComponent<QuitProbe>();
            c.setUp(session);
            if (c.run) {
                frames = session.Run();
                EXPECT_EQ(g_quits, 1);
            }
        }
        EXPECT_EQ(g_quits, 1) << "once per run";
        if (c.run && std::string(c.name) != "--frames") {
            EXPECT_LT(frames, 20) << "the run ended early";
        }
        EXPECT_NE(FileText(data.path() / "prefs.json").find("QuitSeen"), std::string::npos)
            << "the key set on quitting is written";
    }
    engine::Application::Reset();
}

}  // namespace
}  // namespace stash
