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
#include "engine/core/log.h"
#include "engine/window/gl/gl_renderer.h"
#include "engine/window/window.h"

namespace {

void BM_DrawMissionScene(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    const auto data =
        std::filesystem::temp_directory_path() / ("stash-render-bench-" + std::to_string(::getpid()));
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::GLRenderer> renderer;
    try {
        engine::WindowOptions options;
        options.visible = false;
        options.resizable = false;
        window = std::make_unique<engine::Window>(options);
        renderer = std::make_unique<engine::GLRenderer>();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    stash::RunOptions run;
    run.scene = "mission";
    run.contentDir = STASH_CONTENT_DIR;
    run.dataDir = data;
    run.fixedDelta = 0.02f;
    {
        stash::GameSession session(run);
        for (int i = 0; i < 10; ++i) session.Tick(0.02f);  // the level is in place
        const int w = window->pixelWidth(), h = window->pixelHeight();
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
        state.SetLabel(std::to_string(w) + "x" + std::to_string(h) + " " + window->videoDriver() + ", " +
                       renderer->driver());
    }
    renderer.reset();
    window.reset();
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
}

BENCHMARK(BM_DrawMissionScene)->Iterations(300)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
