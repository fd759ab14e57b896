#pragma once
// Playing the shipped run scene as a player would: clicks and typing on its interface and the
// thumb on its stick, fed as input. Bus events are counted across the reloads between runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/runner.h"
#include "engine/input/input.h"
#include "engine/nav/nav_graph.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/time/time.h"
#include "engine/ui/rect_transform.h"
#include "game/core/event_manager.h"
#include "game/core/events.h"
#include "game/core/touch_controls.h"
#include "game/run/ai_zones.h"
#include "game/run/game_controller_max.h"
#include "game/run/game_state.h"
#include "game/run/maze_cell.h"
#include "game/run/maze_generator.h"
#include "game/run/mill.h"
#include "game/run/pendulum.h"
#include "game/run/player.h"
#include "game/run/press.h"
#include "game/run/run_level.h"
#include "game/world/props/rail_bit.h"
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

// Where a way from `at` to `target` heads first: along the level's graph (cut by the doors already
// known false), straight on where the graph gives no way.
inline engine::Vector2 WayTowards(const engine::Vector3& at, const engine::Vector3& target) {
    if (auto* graph = engine::NavGraph::active()) {
        engine::NavPath path;
        graph->CalculatePath(at, target, path);
        for (const engine::Vector3& corner : path.corners) {
            const engine::Vector2 d(corner.x - at.x, corner.z - at.z);
            if (engine::Magnitude(d) > 0.3f) return engine::Normalized(d);
        }
    }
    const engine::Vector2 d(target.x - at.x, target.z - at.z);
    return engine::Magnitude(d) > 0.3f ? engine::Normalized(d) : engine::Vector2(0, 1);
}

// A turning bar low enough to sweep a racer away, seen as the disc it sweeps over the ground, with
// room for the racer beside it. The graph leaves movers out, so the way runs through it.
struct SweptDisc {
    engine::Vector2 centre;
    float radius = 0;
};

inline std::vector<SweptDisc> LowMills() {
    constexpr float kRacerHeight = 1.8f;  // a bar higher than this turns over the racers' heads
    constexpr float kRoom = 1.0f;         // the racer's own width and a margin
    std::vector<SweptDisc> discs;
    for (auto* mill : engine::FindObjectsOfType<game::Mill>()) {
        const engine::Vector3 hub = mill->transform().position();
        float reach = 0;
        for (auto* box : mill->GetComponentsInChildren<engine::BoxCollider>()) {
            if (box->isTrigger() || box->bounds().min().y > kRacerHeight) continue;
            const engine::Vector3 off = box->bounds().center - hub;
            const engine::Vector3 half = box->WorldHalfExtents();
            reach = std::max(reach, engine::Magnitude(engine::Vector2(off.x, off.z)) +
                                        engine::Magnitude(engine::Vector2(half.x, half.z)));
        }
        if (reach > 0) discs.push_back({{hub.x, hub.z}, reach + kRoom});
    }
    return discs;
}

// `dir` turned onto the tangent past the disc, on the side it already passes, where it would run
// into the disc within `ahead`; turned outwards too while inside it.
inline engine::Vector2 AroundDisc(const engine::Vector2& at, const engine::Vector2& dir,
                                  const SweptDisc& disc, float ahead) {
    const engine::Vector2 toCentre = disc.centre - at;
    const float dist = engine::Magnitude(toCentre);
    if (dist < 1e-3f) return dir;
    const float along = engine::Dot(toCentre, dir);
    const bool inside = dist <= disc.radius;
    if (!inside && (along <= 0 || along > ahead + disc.radius ||
                    engine::Magnitude(toCentre - dir * along) >= disc.radius))
        return dir;
    // Centre to the left of the heading: pass it on the right, turning clockwise.
    const float side = dir.x * toCentre.y - dir.y * toCentre.x >= 0 ? -1.f : 1.f;
    const float a = side * std::asin(std::min(1.f, disc.radius / dist));
    const engine::Vector2 u = toCentre / dist;
    const engine::Vector2 tangent(u.x * std::cos(a) - u.y * std::sin(a),
                                  u.x * std::sin(a) + u.y * std::cos(a));
    return inside ? engine::Normalized(tangent - u) : tangent;
}

// A strip across the course (along x) that a mover sweeps at racer height: a shuttle's rail, a
// pendulum's swing. The graph leaves movers out, so the way runs through it.
struct SweptBand {
    uint64_t id = 0;  // the mover's, kept while the racer passes
    float z = 0, halfDepth = 0;
    float lo = 0, hi = 0;
};

inline std::vector<SweptBand> SweptBands() {
    std::vector<SweptBand> bands;
    for (auto* shuttle : engine::FindObjectsOfType<game::RailBit>()) {
        if (!shuttle->point1 || !shuttle->point2) continue;
        const engine::Vector3 a = shuttle->point1->position(), b = shuttle->point2->position();
        engine::Vector3 half(0.5f, 0.5f, 0.5f);
        for (auto* box : shuttle->GetComponents<engine::BoxCollider>())
            if (!box->isTrigger()) half = box->WorldHalfExtents();
        // Shuttles on one rail share it: the band is the rail's.
        bands.push_back({shuttle->point1->GetInstanceID(), (a.z + b.z) / 2, half.z,
                         std::min(a.x, b.x) - half.x, std::max(a.x, b.x) + half.x});
    }
    for (auto* pendulum : engine::FindObjectsOfType<game::Pendulum>()) {
        const engine::Vector3 pivot = pendulum->transform().position();
        const float swing = std::sin(std::abs(pendulum->deflectionAngle) * 3.14159265f / 180);
        for (auto* box : pendulum->GetComponentsInChildren<engine::BoxCollider>()) {
            if (box->isTrigger()) continue;
            const engine::Vector3 half = box->WorldHalfExtents();
            const float reach = engine::Distance(box->bounds().center, pivot) * swing + half.x;
            bands.push_back({pendulum->GetInstanceID(), pivot.z, half.z, pivot.x - reach, pivot.x + reach});
        }
    }
    return bands;
}

// The lane a band leaves clear between its end and the wall on `side` (+1 or -1): where a racer
// lines up before the band and where it is past it. None without room for a racer.
struct Lane {
    float x = 0, edge = 0, side = 0;
    engine::Vector3 before, after;
};

inline std::optional<Lane> LaneBy(const SweptBand& band, float side, float y) {
    constexpr float kLaneWidth = 1.4f;
    const float edge = side > 0 ? band.hi : band.lo;
    float room = 0;
    for (const auto& hit : engine::Physics::RaycastAll({edge + side * 0.05f, 0.5f, band.z}, {side, 0, 0}, 30,
                                                       engine::Physics::DefaultRaycastLayers,
                                                       engine::QueryTriggerInteraction::Ignore))
        if (!hit.rigidbody) {
            room = hit.distance;
            break;
        }
    if (room < kLaneWidth) return std::nullopt;
    const float x = edge + side * std::min(room / 2, 1.1f);
    const float depth = band.halfDepth + 1.2f;
    return Lane{x, edge, side, {x, y, band.z - depth}, {x, y, band.z + depth}};
}

// The tile of the loaded maze under `at`, if any.
inline std::optional<std::pair<int, int>> MazeTile(const game::MazeGenerator& maze,
                                                   const engine::Vector3& at) {
    const engine::Vector3 first = maze.CellPos(0, 0);
    const int x = static_cast<int>(std::lround((at.x - first.x) / maze.cellSize.x));
    const int y = static_cast<int>(std::lround((at.z - first.z) / maze.cellSize.y));
    if (x < 0 || y < 0 || x >= maze.size.x || y >= maze.size.y) return std::nullopt;
    return std::pair{x, y};
}

// The solid way through the loaded maze, as a player who has learnt it would run it: in front of
// its entry tile, over each of its tiles, then on past the last row; from the tile `start` on
// when given. Empty without a maze.
inline std::deque<engine::Vector3> MazeWay(std::optional<std::pair<int, int>> start = std::nullopt) {
    std::deque<engine::Vector3> way;
    auto* maze = engine::FindObjectOfType<game::MazeGenerator>();
    if (!maze) return way;
    const int w = maze->size.x, h = maze->size.y;
    auto solid = [&](int x, int y) { return maze->Cell(x, y) && !maze->Cell(x, y)->falseCell; };
    std::map<std::pair<int, int>, std::pair<int, int>> from;
    std::deque<std::pair<int, int>> open;
    if (start) {
        if (solid(start->first, start->second)) open.push_back(*start), from[*start] = {-1, -1};
    } else {
        for (int x = 0; x < w; ++x)
            if (solid(x, 0)) open.emplace_back(x, 0), from[{x, 0}] = {-1, -1};
    }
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
    if (!start) way.push_front(way.front() - engine::Vector3(0, 0, 3));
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
            entryTile_ = mazeWay_.size() > 1 ? std::optional(mazeWay_[1]) : std::nullopt;
            // Picked up where the racer stands: at the start, after being put back, or mid-maze.
            auto nearest = mazeWay_.begin();
            for (auto it = mazeWay_.begin(); it != mazeWay_.end(); ++it)
                if (engine::Distance(*it, at) < engine::Distance(*nearest, at)) nearest = it;
            mazeWay_.erase(mazeWay_.begin(), nearest);
            passed_.reset();
        }
        while (!mazeWay_.empty() && engine::Distance(engine::Vector2(mazeWay_.front().x, mazeWay_.front().z),
                                                     engine::Vector2(at.x, at.z)) < 0.4f) {
            passed_ = mazeWay_.front();
            mazeWay_.pop_front();
        }
        // Shoved onto a solid tile off the way, it plans afresh from there rather than cut across.
        if (maze && !mazeWay_.empty() && at.y > -0.2f) {
            const auto tile = MazeTile(*maze, at);
            if (tile && maze->Cell(tile->first, tile->second) &&
                !maze->Cell(tile->first, tile->second)->falseCell &&
                tile != MazeTile(*maze, mazeWay_.front()) &&
                (!passed_ || tile != MazeTile(*maze, *passed_))) {
                mazeWay_ = MazeWay(tile);
                passed_.reset();
            }
        }
        if (!mazeWay_.empty()) {
            // Toward the tile, checking the drift across it, so a turn does not carry it off.
            engine::Vector3 d = mazeWay_.front() - at;
            // Shoved off the line before the maze, it lines up with the entry tile again before
            // stepping on: straight for the tile it would cross the corner of a hole.
            if (entryTile_ && at.z < entryTile_->z - 0.9f && std::abs(at.x - entryTile_->x) > 0.4f)
                d = *entryTile_ - engine::Vector3(0, 0, 1.7f) - at;
            const engine::Vector3 v = racer()->GetComponent<engine::Rigidbody>()->velocity();
            Hold(engine::ClampMagnitude(engine::Vector2(d.x, d.z) * 2.f - engine::Vector2(v.x, v.z) * 0.3f,
                                        1));
            engine::Input::Feed().SetKey(engine::KeyCode::Space, false);
            return;
        }
        WatchPlates();
        Hold(Aside(at, TowardsTheFinish(at)));
        JumpOverHurdles();
    }
    // The stick a player would hold to run for the finish as they see the course: along the way
    // round the walls, but by the lane a shuttle rail or a pendulum leaves clear and round the disc a low bar
    // sweeps, and waiting before a press until its plate has just come up. Forward when the
    // course shows no finish.
    engine::Vector2 TowardsTheFinish(const engine::Vector3& at) {
        auto* finish = engine::FindObjectOfType<game::FinishPoint>();
        if (!finish) return {0, 1};
        for (auto* press : engine::FindObjectsOfType<game::Press>())
            if (auto wait = WaitForPlate(*press, at)) return *wait;
        const engine::Vector2 flat(at.x, at.z);
        engine::Vector2 dir = WayTowards(at, finish->transform().position());
        // The nearest band ahead, passed by its lane on the side first chosen.
        std::optional<Lane> lane;
        for (const SweptBand& band : SweptBands()) {
            if (at.z > band.z + band.halfDepth + 1.2f || at.z < band.z - 14) continue;
            if (lane && lane->before.z < band.z) continue;
            auto chosen = laneSide_.find(band.id);
            const float side = chosen != laneSide_.end()         ? chosen->second
                               : at.x >= (band.lo + band.hi) / 2 ? 1.f
                                                                 : -1.f;
            auto found = LaneBy(band, side, at.y);
            if (!found) found = LaneBy(band, -side, at.y);
            if (!found) continue;
            laneSide_[band.id] = found->side;
            lane = found;
        }
        if (lane) {
            if (at.z < lane->before.z) {
                dir = WayTowards(at, lane->before);
            } else {
                // In the band: square to the lane first, then on along it.
                const bool inLane = (at.x - lane->edge) * lane->side > 0.45f;
                dir = engine::Normalized(engine::Vector2((lane->x - at.x) * 2, inLane ? 1.f : 0.2f));
            }
        }
        for (const SweptDisc& disc : LowMills()) dir = AroundDisc(flat, dir, disc, 6);
        return dir;
    }
    // The jump key tapped a stride before a hurdle, so that the racer is up as it reaches the bar,
    // and while it is in the zone before the bar, let go elsewhere. A jump takes a fresh press, so
    // a racer that fell back before the bar presses again: down one frame, up the next.
    void JumpOverHurdles() {
        if (!racer()) return;
        const engine::Vector3 at = racer()->transform().position();
        const float speed = racer()->GetComponent<engine::Rigidbody>()->velocity().z;
        bool jump = false;
        for (auto* zone : engine::FindObjectsOfType<game::AIJump>())
            if (auto* box = zone->GetComponent<engine::BoxCollider>()) {
                const engine::Bounds b = box->bounds();
                const engine::Vector3 feet = at + engine::Vector3(0, 0.5f, 0);
                // The zone reaches up to the bar's face; a jump up 4.5 per second clears a low bar
                // from about 0.3 s of running before its middle.
                const float lead = std::max(0.8f, 0.3f * speed) + 0.2f;
                const bool stride = feet.x > b.min().x && feet.x < b.max().x && feet.y > b.min().y &&
                                    feet.y < b.max().y && at.z > b.max().z - lead && at.z < b.max().z;
                jump = jump || stride || b.Contains(feet);
            }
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
    // A press's plate as the player has watched it: when it last began to rise, how long after
    // that it began to come down, and how long its round takes.
    struct PlateWatch {
        float y = 0;
        bool rising = false, falling = false;
        float riseAt = -1;
        float openFor = 0, period = 0;
    };

    void WatchPlates() {
        const float now = engine::Time::time();
        for (auto* press : engine::FindObjectsOfType<game::Press>()) {
            if (!press->col1) continue;
            PlateWatch& w = plates_[press->GetInstanceID()];
            const float y = press->col1->transform().position().y;
            const bool rising = y > w.y + 1e-4f, falling = y < w.y - 1e-4f;
            if (rising && !w.rising) {
                if (w.riseAt >= 0) w.period = now - w.riseAt;
                w.riseAt = now;
            }
            if (falling && !w.falling && w.riseAt >= 0) w.openFor = now - w.riseAt;
            if (rising || falling) w.rising = rising, w.falling = falling;
            w.y = y;
        }
    }
    // Before a press, the stick that waits at its mouth unless the racer can run under the plate
    // while it is up; nothing when the racer is elsewhere.
    std::optional<engine::Vector2> WaitForPlate(const game::Press& press, const engine::Vector3& at) const {
        const engine::Vector3 p = press.transform().position();
        // Under the plate's front a racer can still back out to the mouth.
        if (!(at.z > p.z - 6 && at.z < p.z - 0.6f && std::abs(at.x - p.x) < 5)) return std::nullopt;
        auto it = plates_.find(press.GetInstanceID());
        if (it != plates_.end() && it->second.riseAt >= 0 && it->second.period > 0) {
            // From the plate's rhythm as watched: it is low enough to crush from a little after it
            // begins to come down until a little after it begins to rise again. The racer is under
            // it from the lower zone's front to its back, at its running speed.
            const PlateWatch& w = it->second;
            const float now = engine::Time::time();
            const float speed = 3.5f;
            const float in = now + (p.z - 1.3f - at.z) / speed,
                        out = now + (p.z + 1.3f - at.z) / speed + 0.1f;
            bool safe = true;
            for (int k = -1; k <= 2; ++k) {
                const float rise = w.riseAt + k * w.period;
                const float from = rise + w.openFor + 0.2f, to = rise + w.period + 0.25f;
                safe = safe && (out < from || in > to);
            }
            if (safe) return std::nullopt;
        }
        const engine::Vector2 mouth(p.x - at.x, p.z - 2 - at.z);
        return engine::ClampMagnitude(mouth * 1.5f, 1);
    }

    // `dir` bent away from the racers close beside and ahead: a graze shoves both, and a shoved
    // racer coasts without steering for the shove's time.
    engine::Vector2 Aside(const engine::Vector3& at, const engine::Vector2& dir) const {
        constexpr float kClear = 1.2f;  // centre to centre: a little more than two racers' widths
        constexpr float kGain = 1.5f;
        if (engine::Magnitude(dir) < 1e-3f) return dir;
        engine::Vector2 away(0, 0);
        for (const auto& other : game().racers()) {
            if (!other || other.get() == racer() || !other->gameObject().activeInHierarchy()) continue;
            const engine::Vector3 o = other->transform().position();
            const engine::Vector2 from(at.x - o.x, at.z - o.z);
            const float dist = engine::Magnitude(from);
            if (dist < 1e-3f || dist > kClear || std::abs(o.y - at.y) > 1 ||
                engine::Dot(from, dir) > 0.3f * dist)
                continue;
            away = away + from / dist * ((kClear - dist) / kClear);
        }
        if (engine::Magnitude(away) < 1e-3f) return dir;
        // Only across the way: the racer keeps its pace.
        const engine::Vector2 unit = engine::Normalized(dir);
        const engine::Vector2 across = away - unit * engine::Dot(away, unit);
        return engine::ClampMagnitude(dir + across * kGain, engine::Magnitude(dir));
    }

    bool jumpKey_ = false;
    std::optional<engine::Vector3> entryTile_;
    std::optional<engine::Vector3> passed_;  // the way's point passed last
    std::map<uint64_t, PlateWatch> plates_;
    std::map<uint64_t, float> laneSide_;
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
