// Navigation graph bytes (a level's `bytes`, decoded): refused with an error, or a graph that
// answers queries; nothing reaches the path-finding library unchecked.
#include <span>
#include <stdexcept>

#include "engine/nav/nav_graph.h"
#include "engine/scene/game_object.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    stash::fuzz::Setup();
    static engine::NavGraph& graph =
        engine::GameObject::Create("Navigation").AddComponent<engine::NavGraph>();
    try {
        graph.LoadGraphs(std::span(data, size));
    } catch (const std::exception&) {  // a bomb still stops the fuzzer: its allocation is over the limit
        return 0;
    }
    engine::NavHit hit;
    engine::NavPath path;
    const engine::Vector3 a(0, 0, 0), b(5, 0, 5);
    graph.SamplePosition(a, hit, 10);
    graph.CalculatePath(a, b, path);
    graph.Raycast(a, b, hit);
    return 0;
}
