// Parse and bind of the mission scene and of a level template, with the resource cache warm (the
// assets they name already loaded) and cold (emptied before each load), beside parsing the same
// bytes alone, timed in the same run. Goal: at least 100 MB/s of document, warm or cold.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "common/baseline.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/data/document.h"
#include "engine/data/resources.h"
#include "engine/scene/world.h"

namespace {

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

template <class Build>
void Load(benchmark::State& state, const std::filesystem::path& file, Build build) {
    engine::Log::SetConsoleEnabled(false);
    engine::Paths::SetContentDir(STASH_CONTENT_DIR);
    const bool cold = state.range(0) != 0;
    const std::string bytes = ReadAll(file);
    {
        engine::World world;
        build(engine::ReadJsonFile(file));  // warms the cache (and the page cache)
        double paused = 0;
        bench::LoopTimer timer;
        for (auto _ : state) {
            if (cold) {
                const auto start = bench::Clock::now();
                state.PauseTiming();
                engine::Resources::Clear();
                state.ResumeTiming();
                paused += bench::SecondsSince(start);
            }
            build(engine::ReadJsonFile(file));
        }
        const double ours = timer.NanosPer(state, paused);
        const double parse =
            bench::NanosPerCall([&] { benchmark::DoNotOptimize(nlohmann::json::parse(bytes)); });
        bench::Ratio(state, "x_parse", ours, parse);
        state.counters["MB_per_s"] = double(bytes.size()) / ours * 1e3;
        state.counters["parse_MB_per_s"] = double(bytes.size()) / parse * 1e3;
        state.SetLabel(cold ? "cold" : "warm");
    }
    engine::Resources::Clear();
}

void BM_LoadMissionScene(benchmark::State& state) {
    const auto file = std::filesystem::path(STASH_CONTENT_DIR) / "scenes" / "mission.json";
    Load(state, file, [](const engine::Json& doc) {
        auto objects = engine::BuildSceneObjects(doc, "mission");
        benchmark::DoNotOptimize(objects.data());
    });
}
BENCHMARK(BM_LoadMissionScene)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_LoadLevelTemplate(benchmark::State& state) {
    const auto file =
        std::filesystem::path(STASH_CONTENT_DIR) / "Resources" / "Levels" / "Level1 Variant.json";
    Load(state, file, [](const engine::Json& doc) {
        auto root = engine::BuildTemplateObject(doc, "Level1 Variant");
        benchmark::DoNotOptimize(root.get());
    });
}
BENCHMARK(BM_LoadLevelTemplate)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
