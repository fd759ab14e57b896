#pragma once
// A world to build objects in and tick with a fixed step, so every run is deterministic.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/paths.h"
#include "engine/data/resources.h"
#include "engine/prefs/player_prefs.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/time/random.h"

namespace stash::testing {

class WorldTest : public ::testing::Test {
  public:
    void SetUp() override {
#ifdef STASH_CONTENT_DIR
        engine::Paths::SetContentDir(STASH_CONTENT_DIR);
#endif
        engine::Random::InitState(12345);
        world = std::make_unique<engine::World>();
    }

    void TearDown() override {
        world.reset();
        engine::Resources::Clear();
        engine::PlayerPrefs::Close();
    }

    void Tick(int frames = 1, float dt = 0.02f) {
        for (int i = 0; i < frames; ++i) world->Tick(dt);
    }

    // Ticks until `done` holds, at most `maxFrames` frames; returns whether it held.
    template <class F>
    bool TickUntil(F&& done, int maxFrames = 1000, float dt = 0.02f) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            world->Tick(dt);
        }
        return done();
    }

    // Ticks until `done` holds or `seconds` of wall time have passed, sleeping a little between
    // frames so that work answering from other threads (stand-ins, servers) gets its time.
    template <class F>
    bool WaitFor(F&& done, double seconds = 5) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    engine::GameObject& Make(const std::string& name = "Object") {
        return engine::GameObject::Create(name);
    }

    std::unique_ptr<engine::World> world;
};

// A fresh folder under the system's temporary folder, removed afterwards.
class TempDir {
  public:
    TempDir() {
        path_ = std::filesystem::temp_directory_path() /
                ("stash-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    static inline int counter_ = 0;
    std::filesystem::path path_;
};

// A world whose content folder is a fresh temporary one that the test writes resources into.
class ContentFolderTest : public WorldTest {
  public:
    void SetUp() override {
        WorldTest::SetUp();
        engine::Paths::SetContentDir(dir.path());
    }
    // Writes `bytes` as Resources/<relative> of the content folder, making its folders.
    void WriteResourceFile(const std::string& relative, const std::string& bytes) {
        const auto file = dir.path() / "Resources" / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
    TempDir dir;
};

}  // namespace stash::testing
