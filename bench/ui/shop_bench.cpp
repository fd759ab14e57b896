// Costs of the shop: a frame of the shipped mission scene with the shop open, with its one page
// and with three pages of 100 cards, against the same frame with the shop closed; and Load of 100
// shop records against Load of 100 sprites (the smallest asset a record names). Both sides are
// timed in the same run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/runner.h"
#include "common/baseline.h"
#include "common/mission_run.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/data/document.h"
#include "engine/data/resources.h"
#include "engine/scene/world.h"
#include "game/core/prefs_keys.h"
#include "game/ui/shop_panel.h"

namespace {

constexpr float kDt = 0.02f;

// Adds pages of `cards` in-memory records each, built from the shipped card template under copies
// of the first page's panel. Called before the shop starts, so that its own load builds page 0.
void AddPages(game::ShopPanel& shop, int pages) {
    for (int i = 1; i < pages; ++i) {
        game::ItemType page;
        page.scinType = "bench" + std::to_string(i);
        engine::GameObject& panel = engine::Instantiate(shop.merch[0].itemsPanel->gameObject(),
                                                        shop.merch[0].itemsPanel->transform().parent());
        page.itemsPanel = panel.GetComponent<game::ItemsPanel>();
        shop.merch.push_back(std::move(page));
    }
}

void FillPages(game::ShopPanel& shop, int cards) {
    // The shipped cards lie under the hidden view, where a page's rebuild would not find them.
    for (const auto& card : shop.merch[0].items)
        if (card) engine::DestroyImmediate(card->gameObject());
    for (size_t i = 0; i < shop.merch.size(); ++i) {
        game::ShopRecords records;
        for (int c = 0; c < cards; ++c) {
            auto record = std::make_shared<game::ShopItemScriptable>();
            record->name = "Card" + std::to_string(c);
            record->isDefault = c == 0;
            record->rarity = static_cast<game::Rarity>(c % 3);
            record->cost = 10 * c;
            record->scinType = shop.merch[i].scinType;
            records.push_back(record);
        }
        shop.merch[i].Build(game::PrefsKeys::MerchPage(static_cast<int>(i)), shop.itemTemplate.get(), records,
                            {}, {});
    }
}

// Arg 0: the shipped shop; arg 1: three pages of 100 cards.
void BM_MissionFrameWithShopOpen(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    const auto data = std::filesystem::temp_directory_path() / "stash-ui-bench";
    std::filesystem::remove_all(data);
    const stash::RunOptions run = bench::MissionRun(data, kDt);
    {
        stash::GameSession session(run);
        auto shop = game::ShopPanel::Instance();
        const bool large = state.range(0) != 0;
        if (large) AddPages(*shop, 3);
        for (int i = 0; i < 10; ++i) session.Tick(kDt);
        if (large) FillPages(*shop, 100);
        for (int i = 0; i < 10; ++i) session.Tick(kDt);
        const double closed = bench::NanosPerFrame(session, 200, kDt);
        shop->Activate();
        for (int i = 0; i < 10; ++i) session.Tick(kDt);
        bench::LoopTimer timer;
        for (auto _ : state) session.Tick(kDt);
        const double open = timer.NanosPer(state);
        shop->Disactivate();
        bench::Ratio(state, "x_closed", open, closed);
        int cards = 0;
        for (const auto& page : shop->merch) cards += static_cast<int>(page.items.size());
        state.counters["cards"] = cards;
        state.SetLabel(large ? "three pages of 100" : "shipped");
    }
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_MissionFrameWithShopOpen)->Arg(0)->Arg(1)->Iterations(300)->Unit(benchmark::kMillisecond);

// Load of 100 records (cold cache each round) against Load of 100 sprites.
void BM_LoadShopRecords(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    const auto content = std::filesystem::temp_directory_path() / "stash-ui-bench-content";
    std::filesystem::remove_all(content);
    std::filesystem::create_directories(content / "Resources" / "Items");
    std::filesystem::create_directories(content / "Resources" / "Icons");
    for (int i = 0; i < 100; ++i) {
        std::ofstream(content / "Resources" / "Icons" / ("Icon" + std::to_string(i) + ".json"))
            << R"({"type": "Sprite"})";
        std::ofstream(content / "Resources" / "Items" / ("Item" + std::to_string(i) + ".json"))
            << R"({"type": "ShopItemScriptable", "isDefault": false, "rarity": "rare", "cost": 300,
                   "isCanBuyForAds": false, "scinType": "scin", "iconSprite": "Icons/Icon0",
                   "cameraOffset": [0, 1, 2], "cameraLookOffset": [0, 1, 0], "rotation": 0})";
    }
    engine::Paths::SetContentDir(content);
    {
        engine::World world;
        auto loadAll = [](const char* folder, auto* type) {
            using T = std::remove_pointer_t<decltype(type)>;
            for (int i = 0; i < 100; ++i)
                benchmark::DoNotOptimize(engine::Resources::Load<T>(std::string(folder) + std::to_string(i)));
            engine::Resources::Clear();
        };
        const double sprites =
            bench::NanosPerCall([&] { loadAll("Icons/Icon", static_cast<engine::Sprite*>(nullptr)); }, 0.3);
        const double records = bench::NanosPerCall(
            &state, [&] { loadAll("Items/Item", static_cast<game::ShopItemScriptable*>(nullptr)); });
        bench::Ratio(state, "x_sprites", records, sprites);
    }
    engine::Resources::Clear();
    engine::Paths::SetContentDir(STASH_CONTENT_DIR);
    std::filesystem::remove_all(content);
}
BENCHMARK(BM_LoadShopRecords)->Unit(benchmark::kMillisecond);

}  // namespace
