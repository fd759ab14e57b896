// The full race frame, 20 racers, mid-race, on each shipped run level and on a bench course that
// holds every obstacle kind, two door rows, the belts, shuttles and springs and a 6 x 10 maze (10
// path runners, 10 maze runners). Mean and 99th percentile of the processor time per frame, each
// as a ratio to the plain course's frame (level 3's ground without its movers, 20 path runners)
// in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/runner.h"
#include "common/baseline.h"
#include "common/mission_run.h"
#include "engine/core/log.h"
#include "engine/data/document.h"
#include "engine/data/resources.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/player_prefs.h"
#include "engine/scene/scene.h"
#include "game/core/prefs_keys.h"
#include "game/run/false_doors.h"
#include "game/run/game_controller_max.h"
#include "game/run/game_state.h"
#include "game/run/maze_cell.h"

namespace {

namespace fs = std::filesystem;
using engine::Json;

constexpr float kDt = 0.02f;
constexpr int kMidRace = 75;  // 1.5 s after the start
// One sample per frame and level, so the 99th percentile below rests on 200 values.
constexpr int kFrames = 200;
// The number picks the level file: 4 is written as "Level4 Variant.json", and Race stores the same
// number in the prefs. Neither may be 1 to 3, or BenchContent would overwrite its copy of a
// shipped level.
constexpr int kPlain = 4, kBench = 5;  // the bench's own levels
constexpr int kMazeRunners = 10;
constexpr float kMazeX = 40;  // the bench course's maze lies beside its course

struct Figures {
    double mean = 0, p99 = 0;
};
// Keyed by level; BM_RaceFrame fills it and main reads it once every case has run. A repeated case
// replaces its earlier entry.
std::map<int, Figures> g_figures;

Json Read(const fs::path& file) {
    return engine::ReadJsonFile(file);
}
// The stream is a temporary, so the file is flushed and closed by the time this returns and can be
// read back at once.
void Write(const fs::path& file, const Json& doc) {
    std::ofstream(file) << doc.dump();
}

// True when the child's name starts with one of the prefixes: "Belt" also takes in "Belt 2". rfind
// with position 0 only tries a match at the very start. A child without a name counts as "" and
// matches none of the prefixes used here.
bool Named(const Json& child, std::initializer_list<const char*> prefixes) {
    const std::string name = child.value("name", "");
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&](const char* p) { return name.rfind(p, 0) == 0; });
}

// Builds a level child in the shape of the level files. `at` must hold at least three numbers,
// since x, y and z are read from it unchecked; only the position is set in the transform.
Json Part(const std::string& name, std::initializer_list<float> at, Json components,
          Json children = Json::array()) {
    return {{"name", name},
            {"transform", {{"position", Json::array({*at.begin(), *(at.begin() + 1), *(at.begin() + 2)})}}},
            {"components", std::move(components)},
            {"children", std::move(children)}};
}

// The obstacles of the false-doors courses, the door rows and the maze, added to level 3's ground.
void AddBenchParts(Json& level, const Json& mazeLevel) {
    Json& children = level["children"];
    // The kinematic body sits on the pivot at height 3 and the collider on a child 2.4 below it,
    // so the weight hangs centred at 0.6 when at rest.
    children.push_back(
        Part("Pendulum", {-3, 3, 12}, Json::parse(R"([{"type": "Rigidbody", "isKinematic": true},
        {"type": "Pendulum", "deflectionAngle": 40, "omega": 2, "pushForce": 5}])"),
             Json::array({Part("Weight", {0, -2.4f, 0},
                               Json::parse(R"([{"type": "BoxCollider", "size": [0.6, 0.6, 0.6]}])"))})));
    children.push_back(Part("Mill", {3, 0.6f, 12}, Json::parse(R"([{"type": "Rigidbody", "isKinematic": true},
        {"type": "BoxCollider", "size": [4, 0.3, 0.3]},
        {"type": "Mill", "axis": [0, 1, 0], "speed": 90, "pushForce": 20}])")));
    // Ids and refs tie the parts together: each zone's trigger event names its own collider and
    // calls OnEnter and OnExit on the Press, 3590. The zones are 1 deep with centres 0.5 apart, so
    // they overlap by 0.5 and a racer can be inside both.
    children.push_back(Part("Press", {-3, 1, 26}, Json::parse(R"([{"type": "Press", "id": 3590,
        "col1": {"ref": 3591}, "col2": {"ref": 3593}}])"),
                            Json::parse(R"([
        {"name": "Zone 1", "transform": {"position": [0, 0, 0]}, "components": [
          {"type": "BoxCollider", "id": 3591, "size": [2, 2, 1], "isTrigger": true},
          {"type": "TriggerEvent", "myCollider": {"ref": 3591},
           "onTriggerEnter": [{"target": {"ref": 3590}, "method": "OnEnter", "dynamic": true}],
           "onTriggerExit": [{"target": {"ref": 3590}, "method": "OnExit", "dynamic": true}]}]},
        {"name": "Zone 2", "transform": {"position": [0, 0, 0.5]}, "components": [
          {"type": "BoxCollider", "id": 3593, "size": [2, 2, 1], "isTrigger": true},
          {"type": "TriggerEvent", "myCollider": {"ref": 3593},
           "onTriggerEnter": [{"target": {"ref": 3590}, "method": "OnEnter", "dynamic": true}],
           "onTriggerExit": [{"target": {"ref": 3590}, "method": "OnExit", "dynamic": true}]}]}])")));
    // The obstacle entry pairs the trigger box 3596 with the leaf 3597. The leaf's id stands on
    // the object itself, not on a component. Only entering is wired up here, unlike the press.
    children.push_back(
        Part("Spin Door", {3, 1, 26}, Json::parse(R"([{"type": "SpinDoor", "id": 3595,
        "obstacles": [{"trigger": {"ref": 3596}, "obstacle": {"ref": 3597}}]},
        {"type": "BoxCollider", "id": 3596, "size": [2, 2, 2], "isTrigger": true},
        {"type": "TriggerEvent", "myCollider": {"ref": 3596},
         "onTriggerEnter": [{"target": {"ref": 3595}, "method": "OnEnter", "dynamic": true}]}])"),
             Json::parse(R"([{"name": "Leaf", "id": 3597, "transform": {"position": [0, 0, 1.2]},
        "components": [{"type": "BoxCollider", "size": [2, 2, 0.2]}]}])")));
    // Two rows of four doors across the narrows, one real in each.
    Json settings = Json::array();
    for (int row = 0; row < 2; ++row) {
        Json doors = Json::array();
        for (int k = 0; k < 4; ++k) {
            // Row 0 gets ids 3560 to 3563 and row 1 gets 3570 to 3573; each door's body is 100
            // higher. This keeps them apart from the 3590s used by the press and the spin door.
            const int id = 3560 + row * 10 + k;
            doors.push_back({{"ref", id}});
            // Doors stand at x = -4.5, -1.5, 1.5 and 4.5, and the rows at z = 33 and 36. At 2.5
            // wide and 3 apart they leave gaps of 0.5.
            children.push_back(
                {{"name", "Door " + std::to_string(row) + "." + std::to_string(k)},
                 {"transform", {{"position", Json::array({-4.5 + 3 * k, 1, 33 + 3 * row})}}},
                 {"components",
                  Json::array(
                      {{{"type", "FalseDoor"}, {"id", id}, {"rbs", Json::array({{{"ref", id + 100}}})}},
                       {{"type", "Rigidbody"}, {"id", id + 100}, {"isKinematic", true}},
                       {{"type", "BoxCollider"}, {"size", Json::array({2.5, 2, 0.3})}}})}});
        }
        settings.push_back({{"doors", doors}, {"numTrue", 1}});
    }
    // Only the type and the settings of the first component change; its other fields stay, among
    // them the spawnPoints that BenchContent trims afterwards.
    level["components"][0]["type"] = "FalseDoorsLevel";
    level["components"][0]["settings"] = settings;
    // The maze course's maze, water and floors, beside the course.
    for (Json child : mazeLevel["children"]) {
        if (!Named(child, {"Maze", "Pit Floor", "Approach", "Exit Floor", "Start Floor"})) continue;
        child["name"] = "Bench " + child["name"].get<std::string>();
        // The loop works on copies, so mazeLevel stays as read. Only x moves; Race adds the same
        // kMazeX when it places the maze runners, so the two must shift together.
        child["transform"]["position"][0] = child["transform"]["position"][0].get<float>() + kMazeX;
        children.push_back(child);
    }
}

// A copy of the shipped content with the bench's two levels beside the shipped three.
fs::path BenchContent() {
    // Built on the first call only; later calls return the same path, so all the cases share one
    // copy.
    static const fs::path dir = [] {
        const fs::path d = fs::temp_directory_path() / "stash-course-bench-content";
        // Leftovers of an earlier run have to go first: without an overwrite option the copy fails
        // on files that already exist.
        fs::remove_all(d);
        fs::copy(STASH_CONTENT_DIR, d, fs::copy_options::recursive);
        const fs::path levels = d / "Resources" / "RunLevels";
        Json plain = Read(levels / "Level3 Variant.json");
        Json& children = plain["children"];
        // remove_if moves the kept children to the front and erase cuts off the rest; without the
        // erase, stale entries would stay at the end.
        children.erase(
            std::remove_if(
                children.begin(), children.end(),
                [](const Json& c) {
                    return Named(c, {"Belt", "Rail", "Shuttle", "Spring", "Bumper", "Hurdle", "Jump Zone"});
                }),
            children.end());
        Write(levels / ("Level" + std::to_string(kPlain) + " Variant.json"), plain);
        // Read afresh rather than taken from `plain`, so the movers dropped above are still in the
        // bench course.
        Json bench = Read(levels / "Level3 Variant.json");
        AddBenchParts(bench, Read(levels / "Level2 Variant.json"));
        // Ten path runners with the player; the maze runners join at the start.
        bench["components"][0]["spawnPoints"].erase(bench["components"][0]["spawnPoints"].begin() + 10,
                                                    bench["components"][0]["spawnPoints"].end());
        Write(levels / ("Level" + std::to_string(kBench) + " Variant.json"), bench);
        return d;
    }();
    return dir;
}

// A game session brought to mid-race on the given level, ready for the frames to be timed. All the
// set-up ticks run in the constructor and so stay out of the figures.
struct Race {
    explicit Race(int level) {
        engine::Log::SetConsoleEnabled(false);
        data = fs::temp_directory_path() / "stash-course-bench";
        fs::remove_all(data);
        auto options = bench::RunSceneRun(data, 11, kDt);
        options.contentDir = BenchContent();
        session = std::make_unique<stash::GameSession>(options);
        session->Tick(kDt);
        // The level number and the game state are set before the scene is loaded, so that they are
        // already in place when the run scene comes up.
        engine::PlayerPrefs::SetInt(game::PrefsKeys::RunLevel(0), level);
        game::GameState::Instance()->state = game::GameStateType::Game;
        engine::SceneManager::LoadScene("run");
        // 160 ticks of 0.02 s are 3.2 s of game time.
        for (int i = 0; i < 160; ++i) session->Tick(kDt);  // the load and the countdown
        if (level == kBench) {
            auto maze = engine::Resources::Load<engine::Prefab>("Racers/AIRacerMaze");
            // The runners stand 1 m apart, from x = 35.5 to 44.5. They join after the countdown
            // ticks, so each is told here that it may move.
            for (int i = 0; i < kMazeRunners; ++i) {
                engine::GameObject& runner = engine::Instantiate(maze->root(), {kMazeX - 4.5f + i, 0, 0},
                                                                 engine::Quaternion(1, 0, 0, 0));
                runner.GetComponent<game::CharacterControllerMax>()->setCanMove(true);
            }
        }
        for (int i = 0; i < kMidRace; ++i) session->Tick(kDt);
    }
    ~Race() {
        // The session goes before the folder it was given for its data. The shared content copy
        // stays, as later cases still need it.
        session.reset();
        fs::remove_all(data);
    }
    fs::path data;
    std::unique_ptr<stash::GameSession> session;
};

void BM_RaceFrame(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    Race race(level);
    std::vector<double> ms;
    for (auto _ : state) {
        const double start = bench::ThreadMs();
        race.session->Tick(kDt);
        // The time is taken before push_back runs, so growth of the vector is not counted in the
        // frame.
        ms.push_back(bench::ThreadMs() - start);
    }
    std::sort(ms.begin(), ms.end());
    Figures f;
    for (double m : ms) f.mean += m / static_cast<double>(ms.size());
    // With 200 samples the index is 198, the second slowest frame; the min keeps it inside the
    // vector.
    f.p99 = ms[std::min(ms.size() - 1, static_cast<size_t>(0.99 * static_cast<double>(ms.size())))];
    g_figures[level] = f;
    state.counters["mean_ms"] = f.mean;
    state.counters["p99_ms"] = f.p99;
    // What the frame held: racers moving, maze tiles and doors.
    int moving = 0;
    // Counted once, after the last timed frame. A racer counts when it may move and is faster than
    // 0.5 m/s, so one stuck against an obstacle is left out.
    for (auto* racer : engine::FindObjectsOfType<game::CharacterControllerMax>())
        if (racer->canMove() &&
            engine::Magnitude(racer->GetComponent<engine::Rigidbody>()->velocity()) > 0.5f)
            ++moving;
    state.counters["racers_moving"] = moving;
    state.counters["tiles"] = static_cast<double>(engine::FindObjectsOfType<game::MazeCell>().size());
    state.counters["doors"] = static_cast<double>(engine::FindObjectsOfType<game::FalseDoor>().size());
}
// The plain course first: it is every other case's baseline.
BENCHMARK(BM_RaceFrame)->Arg(kPlain)->Arg(1)->Arg(2)->Arg(3)->Arg(kBench)->Iterations(kFrames);

}  // namespace

// A main of its own, because the ratios need the figures of several cases and can only be printed
// after all have run.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const auto plain = g_figures.find(kPlain);
    // Without the plain course, for instance when a filter leaves it out, there is nothing to
    // divide by and no summary is printed.
    if (plain == g_figures.end() || plain->second.mean <= 0) return 0;
    const Figures base = plain->second;
    std::printf("race frame, 20 racers, processor time: plain course mean %.4f ms, p99 %.4f ms (baseline)\n",
                base.mean, base.p99);
    // The map is ordered by level, so the run levels print first and the bench course last. The
    // goal is checked against the mean in milliseconds, not against the ratio.
    for (const auto& [level, f] : g_figures) {
        if (level == kPlain) continue;
        const std::string name = level == kBench ? "bench course" : "run level " + std::to_string(level);
        std::printf("%s: mean %.4f ms (%.2f of the plain course; goal <= 1 ms: %s), p99 %.4f ms (%.2f)\n",
                    name.c_str(), f.mean, f.mean / base.mean, f.mean <= 1 ? "met" : "missed", f.p99,
                    f.p99 / base.p99);
    }
    fs::remove_all(BenchContent());
    return 0;
}
