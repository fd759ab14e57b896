// Cost of the figure's looks: a frame of the shipped mission scene on level 1 with the figure
// walking to and fro (the arrow keys), leaning and showing its direction marker, against the same
// frames once the lean, the shower and the marker are gone.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>

#include "app/runner.h"
#include "common/baseline.h"
#include "common/mission_run.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/mission/level_controller.h"
#include "game/world/character/presentation.h"

namespace {

constexpr float kDt = 0.02f;
constexpr int kLeg = 50;  // frames each way

class WalkingFigure {
  public:
    WalkingFigure() : data_(std::filesystem::temp_directory_path() / "stash-presentation-bench") {
        engine::Log::SetConsoleEnabled(false);
        std::filesystem::remove_all(data_);
        game::LevelController::OverrideCurrentPrefsIndex(1);
        session_.emplace(bench::MissionRun(data_, kDt));
        for (int i = 0; i < 10; ++i) session_->Tick(kDt);
    }
    ~WalkingFigure() {
        engine::Input::Feed().SetKey(engine::KeyCode::RightArrow, false);
        engine::Input::Feed().SetKey(engine::KeyCode::LeftArrow, false);
        session_.reset();
        std::filesystem::remove_all(data_);
    }
    // One frame, the keys turning the figure round every kLeg frames.
    void Frame() {
        const bool right = (frame_++ / kLeg) % 2 == 0;
        engine::Input::Feed().SetKey(engine::KeyCode::RightArrow, right);
        engine::Input::Feed().SetKey(engine::KeyCode::LeftArrow, !right);
        session_->Tick(kDt);
    }

  private:
    std::filesystem::path data_;
    std::optional<stash::GameSession> session_;
    int frame_ = 0;
};

void RemoveLooks() {
    for (auto* shower : engine::FindObjectsOfType<game::CharacterDirectionShower>(true)) {
        if (shower->dirTarget) engine::DestroyImmediate(shower->dirTarget->gameObject());
        engine::DestroyImmediate(*shower);
    }
    for (auto* lean : engine::FindObjectsOfType<game::ElasticCharacter>(true))
        engine::DestroyImmediate(*lean);
}

// The thread's own processor time per frame over `frames` frames, so that the other work of a
// shared machine counts on neither side.
double ThreadNanosPerFrame(WalkingFigure& figure, int frames) {
    const double start = bench::ThreadMs();
    for (int i = 0; i < frames; ++i) figure.Frame();
    return (bench::ThreadMs() - start) * 1e6 / frames;
}

void BM_MissionFrameWithLeanAndMarker(benchmark::State& state) {
    WalkingFigure figure;
    const int leans = static_cast<int>(engine::FindObjectsOfType<game::ElasticCharacter>().size());
    constexpr int kFrames = 4 * kLeg * 5;
    double with = 0;
    for (auto _ : state) with = ThreadNanosPerFrame(figure, kFrames);
    RemoveLooks();
    for (int i = 0; i < 10; ++i) figure.Frame();
    const double without = ThreadNanosPerFrame(figure, kFrames);
    bench::Ratio(state, "frame_vs_without", with, without);
    state.counters["leaning_figures"] = leans;
}
BENCHMARK(BM_MissionFrameWithLeanAndMarker)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
