// Drawing the mission scene offscreen, 300 frames, through the window backend. Under Mesa's
// software renderer the frame rate is mostly the driver's; "ours_ms" is the CPU time our own
// drawing code takes per frame (walking the scene and the canvases, culling, sorting, building
// the interface's geometry, laying out text), "gl_ms" the time spent handing it to OpenGL and
// "wait_ms" the wait for the driver to finish the frame. Runs on a display when there is one,
// else on SDL's offscreen driver.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/runner.h"
#include "common/baseline.h"
#include "engine/core/log.h"
#include "engine/data/resources.h"
#include "engine/window/gl/gl_renderer.h"
#include "engine/window/window.h"
#include "game/core/template_lightmap_data.h"
#include "game/mission/game_controller.h"
#include "game/mission/level.h"
#include "game/mission/level_controller.h"

namespace {

// A hidden window with its renderer over the mission scene, on a data folder of its own.
class OffscreenMission {
  public:
    // Empty when the window opened, else why not.
    std::string Open(int level = 0) {
        engine::Log::SetConsoleEnabled(false);
        try {
            engine::WindowOptions options;
            options.visible = false;
            options.resizable = false;
            window = std::make_unique<engine::Window>(options);
            renderer = std::make_unique<engine::GLRenderer>();
        } catch (const std::exception& e) {
            return e.what();
        }
        stash::RunOptions run;
        run.scene = "mission";
        run.contentDir = STASH_CONTENT_DIR;
        run.dataDir = data_;
        run.fixedDelta = 0.02f;
        session = std::make_unique<stash::GameSession>(run);
        if (level > 0) game::LevelController::OverrideCurrentPrefsIndex(level);
        for (int i = 0; i < 10; ++i) session->Tick(0.02f);  // the level is in place
        return {};
    }
    ~OffscreenMission() {
        session.reset();
        renderer.reset();
        window.reset();
        std::error_code ec;
        std::filesystem::remove_all(data_, ec);
    }
    int width() const { return window->pixelWidth(); }
    int height() const { return window->pixelHeight(); }
    std::string Label() const {
        return std::to_string(width()) + "x" + std::to_string(height()) + " " + window->videoDriver() + ", " +
               renderer->driver();
    }

    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::GLRenderer> renderer;
    std::unique_ptr<stash::GameSession> session;

  private:
    std::filesystem::path data_ =
        std::filesystem::temp_directory_path() / ("stash-render-bench-" + std::to_string(::getpid()));
};

void BM_DrawMissionScene(benchmark::State& state) {
    OffscreenMission m;
    if (const std::string why = m.Open(); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    auto& session = *m.session;
    auto& renderer = m.renderer;
    {
        const int w = m.width(), h = m.height();
        renderer->Render(w, h, true);  // uploads happen once, outside the figures
        double ours = 0, gl = 0, wait = 0;
        int drawCalls = 0, triangles = 0;
        for (auto _ : state) {
            state.PauseTiming();
            session.Tick(0.02f);
            state.ResumeTiming();
            renderer->Render(w, h, true);
            const engine::FrameStats& s = renderer->stats();
            ours += s.prepareMs;
            gl += s.submitMs;
            wait += s.finishMs;
            drawCalls = s.drawCalls;
            triangles = s.triangles;
        }
        const double frames = double(state.iterations());
        state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
        state.counters["ours_ms"] = ours / frames;
        state.counters["gl_ms"] = gl / frames;
        state.counters["wait_ms"] = wait / frames;
        state.counters["draw_calls"] = drawCalls;
        state.counters["triangles"] = triangles;
        state.SetLabel(m.Label());
    }
}

BENCHMARK(BM_DrawMissionScene)->Iterations(300)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first level as shipped (baked: its floor and walls lightmapped, no live light on them)
// against the same frame with their authored materials, lit live. Blocks of frames alternate so
// that a busy machine weighs on both alike; "lightmapped" is the ratio of frame times.
void BM_Level1LightmappedAgainstUnlit(benchmark::State& state) {
    OffscreenMission m;
    if (const std::string why = m.Open(1); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    auto& renderer = m.renderer;
    {
        const auto controller = game::GameController::Instance();
        const game::Level* level = controller ? controller->LoadedLevel() : nullptr;
        const auto* live = level ? level->GetComponent<game::TemplateLightmapData>() : nullptr;
        const auto authored = engine::Resources::Load<engine::Prefab>("Levels/Level1 Variant");
        const auto* asset = authored ? authored->root().GetComponent<game::TemplateLightmapData>() : nullptr;
        if (!live || !asset || live->m_RendererInfo.size() != asset->m_RendererInfo.size()) {
            state.SkipWithError("the first level is not baked");
            return;
        }
        auto wear = [&](bool lightmapped) {
            for (size_t i = 0; i < live->m_RendererInfo.size(); ++i)
                live->m_RendererInfo[i].renderer->setSharedMaterials(
                    lightmapped ? live->copiesOf(i) : asset->m_RendererInfo[i].renderer->sharedMaterials());
        };
        const int w = m.width(), h = m.height();
        auto frameMs = [&] {
            renderer->Render(w, h, true);
            const engine::FrameStats& s = renderer->stats();
            return s.prepareMs + s.submitMs + s.finishMs;
        };
        wear(false);
        frameMs();  // uploads once, outside the figures
        wear(true);
        frameMs();
        constexpr int kBlock = 10;
        double lightmappedMs = 0, unlitMs = 0;
        int64_t frames = 0;
        for (auto _ : state) {
            wear(true);
            for (int i = 0; i < kBlock; ++i) lightmappedMs += frameMs();
            wear(false);
            for (int i = 0; i < kBlock; ++i) unlitMs += frameMs();
            frames += kBlock;
        }
        wear(true);
        bench::Ratio(state, "lightmapped", lightmappedMs * 1e6 / double(frames),
                     unlitMs * 1e6 / double(frames));
        state.SetLabel(m.Label());
    }
}

BENCHMARK(BM_Level1LightmappedAgainstUnlit)->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
