#pragma once
// Playing the shipped run scene as a player would: clicks and typing on its interface and the
// thumb on its stick, fed as input. Bus events are counted across the reloads between runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/runner.h"
#include "engine/input/input.h"
#include "engine/nav/nav_graph.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/rect_transform.h"
#include "game/core/event_manager.h"
#include "game/core/events.h"
#include "game/core/touch_controls.h"
#include "game/run/ai_zones.h"
#include "game/run/game_controller_max.h"
#include "game/run/game_state.h"
#include "game/run/maze_cell.h"
#include "game/run/maze_generator.h"
#include "game/run/player.h"
#include "game/run/press.h"
#include "game/run/run_level.h"
#include "tests/e2e/stick_driver.h"

namespace stash {

inline RunOptions RunSceneOptions(const std::filesystem::path& data, uint32_t seed) {
    RunOptions o;
    o.scene = "run";
    o.contentDir = STASH_CONTENT_DIR;
    o.dataDir = data;
    o.fixedDelta = StickDriver::kDt;
    o.seed = seed;
    return o;
}

// An element of the loaded scenes' interface, by its object's name (active or not).
inline engine::RectTransform& Element(const std::string& name) {
    for (auto* r : engine::FindObjectsOfType<engine::RectTransform>())
        if (r->gameObject().name == name) return *r;
    throw std::runtime_error("no interface element " + name);
}

// The stick a player would hold to run for the finish as they see the course: along the way
// around the walls (the level's graph, cut by the doors already known false), waiting before the
// press while its plate is not fully up. Forward when the course shows no way.
inline engine::Vector2 TowardsTheFinish(const engine::Vector3& at) {
    auto* finish = engine::FindObjectOfType<game::FinishPoint>();
    auto* graph = engine::NavGraph::active();
    if (!finish || !graph) return {0, 1};
    for (auto* press : engine::FindObjectsOfType<game::Press>()) {
        const engine::Vector3 p = press->transform().position();
        const bool before = at.z > p.z - 4 && at.z < p.z - 1.2f && std::abs(at.x - p.x) < 3;
        constexpr float kPlateUp = 3.65f;  // the upper zone's height with the plate at the top
        if (before && press->col1 && press->col1->transform().position().y < kPlateUp) return {0, 0};
    }
    engine::NavPath path;
    graph->CalculatePath(at, finish->transform().position(), path);
    for (const engine::Vector3& corner : path.corners) {
        const engine::Vector2 d(corner.x - at.x, corner.z - at.z);
        if (engine::Magnitude(d) > 0.3f) return engine::Normalized(d);
    }
    return {0, 1};
}

// The solid way through the loaded maze, as a player who has learnt it would run it: in front of
// its entry tile, over each of its tiles, then on past the last row. Empty without a maze.
inline std::deque<engine::Vector3> MazeWay() {
    std::deque<engine::Vector3> way;
    auto* maze = engine::FindObjectOfType<game::MazeGenerator>();
    if (!maze) return way;
    const int w = maze->size.x, h = maze->size.y;
    auto solid = [&](int x, int y) { return maze->Cell(x, y) && !maze->Cell(x, y)->falseCell; };
    std::map<std::pair<int, int>, std::pair<int, int>> from;
    std::deque<std::pair<int, int>> open;
    for (int x = 0; x < w; ++x)
        if (solid(x, 0)) open.emplace_back(x, 0), from[{x, 0}] = {-1, -1};
    std::pair<int, int> end{-1, -1};
    while (!open.empty() && end.first < 0) {
        auto [x, y] = open.front();
        open.pop_front();
        if (y == h - 1) end = {x, y};
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
            if (solid(x + dx, y + dy) && !from.count({x + dx, y + dy})) {
                from[{x + dx, y + dy}] = {x, y};
                open.emplace_back(x + dx, y + dy);
            }
    }
    for (auto at = end; at.first >= 0; at = from[at]) way.push_front(maze->CellPos(at.first, at.second));
    if (way.empty()) return way;
    way.push_front(way.front() - engine::Vector3(0, 0, 3));
    way.push_back(way.back() + engine::Vector3(0, 0, 4));
    return way;
}

class RunPlayer {
  public:
    static constexpr float kDt = StickDriver::kDt;

    explicit RunPlayer(GameSession& session) : session_(session) { Watch(); }

    // Ticks one frame; after a scene load the new scene's bus is watched before anything starts.
    void Tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            session_.Tick(kDt);
            Watch();
        }
    }
    int Raised(const char* name) const {
        auto it = raised_.find(name);
        return it == raised_.end() ? 0 : it->second;
    }
    int loads() const { return loads_; }

    game::GameControllerMax& game() const { return *game::GameControllerMax::Instance(); }
    game::GameState& state() const { return *game::GameState::Instance(); }
    game::CharacterControllerMax* racer() const {
        auto* player = engine::FindObjectOfType<game::Player>();
        return player ? player->controller.get() : nullptr;
    }

    // A tap on an interface element.
    void Click(const engine::RectTransform& target) {
        const engine::Vector2 at = ScreenCentre(target);
        engine::Input::Feed().BeginTouch(1, at);
        Tick();
        engine::Input::Feed().EndTouch(1);
        Tick();
    }
    void Type(const std::string& text) {
        engine::Input::Feed().TypeText(text);
        Tick();
    }

    // The thumb on this scene's stick, pushed `deflection` (stick units) and kept there.
    void Hold(const engine::Vector2& deflection) {
        auto* stick = engine::FindObjectOfType<game::Joystick2>();
        ASSERT_NE(stick, nullptr);
        ASSERT_NE(racer(), nullptr);
        if (!driver_ || stickScene_ != loads_) {
            if (driver_ && driver_->pressed()) {
                // The thumb leaves the old scene's stick before it lands on the new one.
                driver_->Lift();
                Tick();
            }
            driver_ = std::make_unique<StickDriver>(session_, *stick, racer()->transform());
            stickScene_ = loads_;
            driver_->Press();
            Watch();
        }
        driver_->Drag(deflection);
    }
    // The thumb steering the racer for the finish, as a player watching the course would, and
    // the jump key pressed over the zone before a hurdle.
    // Through a maze it follows the solid way, planned afresh for each maze and after each fall.
    void RunForTheFinish() {
        if (!racer()) return;
        const engine::Vector3 at = racer()->transform().position();
        auto* maze = engine::FindObjectOfType<game::MazeGenerator>();
        const uint64_t mazeId = maze ? maze->GetInstanceID() : 0;
        if (mazeId != mazeId_ || Raised(game::Events::OnWaterEnter) != mazeFalls_) {
            mazeId_ = mazeId;
            mazeFalls_ = Raised(game::Events::OnWaterEnter);
            mazeWay_ = MazeWay();
            // Picked up where the racer stands: at the start, after being put back, or mid-maze.
            auto nearest = mazeWay_.begin();
            for (auto it = mazeWay_.begin(); it != mazeWay_.end(); ++it)
                if (engine::Distance(*it, at) < engine::Distance(*nearest, at)) nearest = it;
            mazeWay_.erase(mazeWay_.begin(), nearest);
        }
        while (!mazeWay_.empty() && engine::Distance(engine::Vector2(mazeWay_.front().x, mazeWay_.front().z),
                                                     engine::Vector2(at.x, at.z)) < 0.4f)
            mazeWay_.pop_front();
        if (!mazeWay_.empty()) {
            // Toward the tile, checking the drift across it, so a turn does not carry it off.
            const engine::Vector3 d = mazeWay_.front() - at;
            const engine::Vector3 v = racer()->GetComponent<engine::Rigidbody>()->velocity();
            Hold(engine::ClampMagnitude(engine::Vector2(d.x, d.z) * 2.f - engine::Vector2(v.x, v.z) * 0.3f,
                                        1));
            engine::Input::Feed().SetKey(engine::KeyCode::Space, false);
            return;
        }
        Hold(TowardsTheFinish(at));
        JumpOverHurdles();
    }
    // The jump key tapped while the racer is in the zone before a hurdle, let go elsewhere. A jump
    // takes a fresh press, so a racer that fell back before the bar presses again: down one
    // frame, up the next.
    void JumpOverHurdles() {
        if (!racer()) return;
        const engine::Vector3 at = racer()->transform().position();
        bool jump = false;
        for (auto* zone : engine::FindObjectsOfType<game::AIJump>())
            if (auto* box = zone->GetComponent<engine::BoxCollider>())
                jump = jump || box->bounds().Contains(at + engine::Vector3(0, 0.5f, 0));
        jumpKey_ = jump && !jumpKey_;
        engine::Input::Feed().SetKey(engine::KeyCode::Space, jumpKey_);
    }
    void LetGo() {
        if (driver_ && driver_->pressed()) driver_->Lift();
        driver_.reset();
    }

    template <class F>
    ::testing::AssertionResult Until(F&& done, int limit, const std::string& what) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return ::testing::AssertionSuccess();
            Tick();
        }
        if (done()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "not " << what << " within " << limit << " frames";
    }

  private:
    bool jumpKey_ = false;
    void Watch() {
        auto bus = game::EventManager::Instance();
        if (!bus || bus_ == bus) return;
        bus_ = bus;
        ++loads_;
        for (const char* name :
             {game::Events::OnMainMenu, game::Events::Matchmaking, game::Events::OnLevelLoaded,
              game::Events::Blink, game::Events::OnWin, game::Events::OnWaterEnter, game::Events::OnFinished,
              game::Events::OnWinPanelFinish})
            bus->AddListener<engine::Payload>(name, std::function<void(engine::Payload)>(
                                                        [this, name](engine::Payload) { ++raised_[name]; }));
    }

    GameSession& session_;
    engine::Ref<game::EventManager> bus_;
    int loads_ = 0;
    std::map<std::string, int> raised_;
    std::unique_ptr<StickDriver> driver_;
    uint64_t mazeId_ = 0;
    int mazeFalls_ = 0;
    std::deque<engine::Vector3> mazeWay_;
    int stickScene_ = -1;
};

// From the menu, by a click on Start, to run 0 after its countdown.
inline ::testing::AssertionResult RaceStarted(RunPlayer& p) {
    p.Tick();
    p.Click(Element("Start Button"));
    const int menuLoads = p.loads();
    if (!p.Until([&] { return p.loads() > menuLoads && p.game().isLevelLoaded() && p.racer(); }, 1500,
                 "in run 0"))
        return ::testing::AssertionFailure() << "run 0 did not load";
    return p.Until([&] { return p.racer()->canMove(); }, 400, "past the countdown");
}

}  // namespace stash
