// Costs of the own advert and the advert test panel: decoding a full-screen picture (PNG, JPEG)
// against copying its pixels; hiding and restoring the run scene's roots for a show against a
// frame of that scene; a frame of the advert test scene with its panel against one without.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/runner.h"
#include "common/baseline.h"
#include "common/mission_run.h"
#include "engine/core/log.h"
#include "engine/render/texture.h"
#include "engine/scene/world.h"
#include "game/monetisation/control_script.h"
#include "game/monetisation/own_ads_provider.h"
#include "tests/support/test_images.h"

namespace {

constexpr float kDt = 0.02f;
constexpr int kWidth = 1080;
constexpr int kHeight = 1920;

std::filesystem::path FreshData(const char* name) {
    const auto data = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(data);
    return data;
}

// Arg 0: PNG, 1: JPEG.
void BM_DecodeAFullScreenPicture(benchmark::State& state) {
    const std::string encoded =
        state.range(0) == 0 ? stash::testing::Png(kWidth, kHeight) : stash::testing::Jpeg(kWidth, kHeight);
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(encoded.data()), encoded.size());
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 3, 90);
    std::vector<uint8_t> copy(pixels.size());
    const double copying = bench::NanosPerCall([&] {
        std::memcpy(copy.data(), pixels.data(), pixels.size());
        benchmark::DoNotOptimize(copy.data());
    });
    bench::LoopTimer timer;
    for (auto _ : state) {
        engine::Texture texture;
        const std::string reason = texture.DecodeImage(bytes, game::OwnAdsProvider::kImageLimits);
        if (!reason.empty()) state.SkipWithError(reason.c_str());
        benchmark::DoNotOptimize(texture);
    }
    bench::Ratio(state, "x_copy", timer.NanosPer(state), copying);
    state.counters["encoded_bytes"] = double(encoded.size());
}
BENCHMARK(BM_DecodeAFullScreenPicture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A show's pause and the close's restore of every root of the run scene.
void BM_PauseAndResumeTheRunScene(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    const auto data = FreshData("stash-own-ads-bench");
    {
        stash::GameSession session(bench::RunSceneRun(data, 3, kDt));
        for (int i = 0; i < 10; ++i) session.Tick(kDt);
        const double frame = bench::NanosPerFrame(session, 200, kDt);
        auto* own = engine::FindObjectOfType<game::OwnAdsProvider>();
        if (!own) {
            state.SkipWithError("no own advert provider in the run scene");
            return;
        }
        bench::LoopTimer timer;
        for (auto _ : state) {
            own->PauseWorld();
            own->ResumeWorld();
        }
        bench::Ratio(state, "x_frame", timer.NanosPer(state), frame);
        state.counters["roots"] = double(game::OwnAdsProvider::CollectRoots().size());
    }
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_PauseAndResumeTheRunScene)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// The panel refreshes every frame: providers' flags and the readiness label.
void BM_AdtestFrameWithThePanel(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    const auto data = FreshData("stash-adtest-bench");
    {
        stash::GameSession session(bench::SceneRun("adtest", data, kDt));
        for (int i = 0; i < 10; ++i) session.Tick(kDt);
        auto* panel = engine::FindObjectOfType<game::ControlScript>();
        if (!panel) {
            state.SkipWithError("no panel in the adtest scene");
            return;
        }
        panel->setEnabled(false);
        const double without = bench::NanosPerFrame(session, 500, kDt);
        panel->setEnabled(true);
        bench::LoopTimer timer;
        for (auto _ : state) session.Tick(kDt);
        bench::Ratio(state, "x_without", timer.NanosPer(state), without);
    }
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_AdtestFrameWithThePanel)->Iterations(500)->Unit(benchmark::kMicrosecond);

}  // namespace
