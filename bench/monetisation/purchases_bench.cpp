// A mission frame with the purchase controller and 10 products awaiting the store (each with its
// price routine polling once a frame), against the same frame with no controller and no product.
// The store is scripted to answer after a minute, so every timed frame is a waiting one.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/runner.h"
#include "common/baseline.h"
#include "common/mission_run.h"
#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/monetisation/iap.h"
#include "game/monetisation/iap_controller.h"

namespace {

namespace fs = std::filesystem;

struct Mission {
    explicit Mission(bool withProducts) {
        engine::Log::SetConsoleEnabled(false);
        data = fs::temp_directory_path() / ("stash-purchases-bench-" + std::to_string(::getpid()));
        fs::create_directories(data);
        std::ofstream(data / "store.json") << R"({"initDelaySeconds": 60})";
        stash::RunOptions run = bench::MissionRun(data);
        run.storeScript = data / "store.json";
        session = std::make_unique<stash::GameSession>(run);
        for (int i = 0; i < 30; ++i) session->Tick(0.02f);  // the level is in place
        game::IAPController* controller = game::IAPController::Existing();
        if (!withProducts) {
            for (game::IAP* iap : engine::FindObjectsOfType<game::IAP>(true))
                engine::DestroyImmediate(iap->gameObject());
            if (controller) engine::DestroyImmediate(controller->gameObject());
        } else if (controller) {
            // Nine more products beside the shipped one, each starting its price routine.
            for (int i = 1; i < 10; ++i) {
                auto& iap =
                    engine::GameObject::Create("Product " + std::to_string(i)).AddComponent<game::IAP>();
                iap.iapName = "product" + std::to_string(i);
                iap.iapid = static_cast<int>(controller->iaps.size());
                controller->iaps.push_back(&iap);
            }
        }
        session->Tick(0.02f);
    }
    ~Mission() {
        session.reset();
        std::error_code ec;
        fs::remove_all(data, ec);
    }
    fs::path data;
    std::unique_ptr<stash::GameSession> session;
};

double Frames(benchmark::State* state, bool withProducts) {
    Mission mission(withProducts);
    return bench::NanosPerCall(state, [&] { mission.session->Tick(0.02f); });
}

void BM_MissionFrameWithProductsAwaitingTheStore(benchmark::State& state) {
    // The plain frame timed before and after, the faster kept: the first session of a run pays
    // for warming caches and pages.
    const double before = Frames(nullptr, false);
    const double ours = Frames(&state, true);
    const double after = Frames(nullptr, false);
    bench::Ratio(state, "frame_ratio", ours, std::min(before, after));
}
BENCHMARK(BM_MissionFrameWithProductsAwaitingTheStore);

}  // namespace
