/*
 * Measures the layout of a loaded run level and hands what it finds to the problem callback, one
 * sentence each. CheckRunLevelLayout runs four checks that share no state, so their order only
 * sets the order of the reports. Presses are judged by direction and door nodes by containment;
 * doors and way markers are then tried with path queries on a temporary graph object. Clips are
 * checked by looking their curve paths up in the hierarchy.
 */
#include "tools/levelcheck/run_level_rules.h"

#include <cmath>
#include <exception>
#include <set>

#include "engine/anim/animator.h"
#include "engine/core/base64.h"
#include "engine/nav/nav_graph.h"
#include "engine/physics/collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/run/false_doors.h"
#include "game/run/press.h"
#include "game/run/run_level.h"

namespace stash {

namespace {

// Deeper inside than this counts as inside: nodes are set on floors' top faces.
constexpr float kInside = 0.01f;

std::string Name(const engine::Component& c) {
    return c.gameObject().name;
}

// The box is tested in the collider's local space, so a turned box needs no special case and the
// margin is in local units. A box 2 high centred on 0 contains heights between -0.99 and 0.99, so
// a node on its top face at 1 is outside. Shapes other than box and sphere give false.
bool Inside(const engine::Collider& c, const engine::Vector3& point) {
    const engine::Vector3 local = c.transform().InverseTransformPoint(point);
    if (const auto* box = dynamic_cast<const engine::BoxCollider*>(&c)) {
        const engine::Vector3 d = local - box->center();
        const engine::Vector3 half = box->size() * 0.5f;
        return std::abs(d.x) < half.x - kInside && std::abs(d.y) < half.y - kInside &&
               std::abs(d.z) < half.z - kInside;
    }
    if (const auto* sphere = dynamic_cast<const engine::SphereCollider*>(&c))
        return engine::Distance(c.transform().TransformPoint(sphere->center()), point) <
               sphere->WorldRadius() - kInside;
    return false;
}

void CheckPresses(const engine::GameObject& root, const std::function<void(std::string)>& problem) {
    const auto points = root.GetComponentsInChildren<game::IRespawnPoint>(true);
    for (const auto* press : root.GetComponentsInChildren<game::Press>(true)) {
        const engine::Vector3 at = press->transform().position();
        bool behind = false;
        for (auto* p : points) {
            const engine::Transform& node = p->GetPoint();
            // Only the sign counts: positive means the press lies ahead along the point's forward.
            // A point at z 2 facing +z gives 3 for a press at z 5; facing -z it gives -3 and does
            // not count.
            if (engine::Dot(node.forward(), at - node.position()) > 0) behind = true;
        }
        if (!behind)
            problem("the press " + Name(*press) +
                    " has no respawn point behind it to put a crushed racer back at");
    }
}

void CheckDoorNodes(const engine::GameObject& root, const std::function<void(std::string)>& problem) {
    const auto colliders = root.GetComponentsInChildren<engine::Collider>(true);
    for (auto* door : root.GetComponentsInChildren<game::FalseDoor>(true)) {
        const engine::Vector3 at = door->transform().position();
        for (const auto* c : colliders)
            if (!c->isTrigger() && Inside(*c, at)) {
                problem("the door " + Name(*door) + "'s node is inside the collider of " + Name(*c));
                // One report per door: the search ends at the first solid collider found around
                // it.
                break;
            }
    }
}

void CheckReach(const engine::GameObject& root, const std::function<void(std::string)>& problem) {
    const auto* graph = root.GetComponent<engine::NavGraph>();
    const auto* level = root.GetComponent<game::MaxLevel>();
    if (!graph || graph->bytes.empty() || !level) return;  // reported with the level's parts
    // The graph is loaded into a throwaway object, so the level's own NavGraph is only read.
    engine::GameObject& holder = engine::GameObject::Create("levelcheck graph");
    // Destroys the holder however the function is left, including the return after a failed load.
    struct Cleanup {
        engine::GameObject& o;
        ~Cleanup() { engine::DestroyImmediate(o); }
    } cleanup{holder};
    auto& check = holder.AddComponent<engine::NavGraph>();
    try {
        check.LoadGraphs(engine::Base64Decode(graph->bytes));
    } catch (const std::exception& e) {
        problem(std::string("the navigation graph does not load: ") + e.what());
        return;
    }
    std::vector<std::pair<std::string, engine::Vector3>> targets;
    for (const auto* way : root.GetComponentsInChildren<game::ChooseWay>(true))
        targets.emplace_back("the marker " + Name(*way), way->transform().position());
    for (auto* door : root.GetComponentsInChildren<game::FalseDoor>(true))
        targets.emplace_back("the door " + Name(*door), door->transform().position());
    // Holds the labels of failed targets. Later spawn points skip them, so a walled-off door in a
    // level with three spawn points gives one report, naming the first.
    std::set<std::string> reported;
    for (const auto& spawn : level->spawnPoints) {
        if (!spawn) continue;
        for (const auto& [what, at] : targets) {
            if (reported.count(what)) continue;
            engine::NavPath path;
            check.CalculatePath(spawn->position(), at, path);
            if (path.status != engine::NavPathStatus::PathComplete) {
                problem(what + " is not reached over the navigation graph from the spawn point " +
                        spawn->gameObject().name);
                reported.insert(what);
            }
        }
    }
}

void CheckClipCurves(const engine::GameObject& root, const std::function<void(std::string)>& problem) {
    for (const auto* animator : root.GetComponentsInChildren<engine::Animator>(true)) {
        if (!animator->runtimeAnimatorController()) continue;
        // Paths are resolved from the animator's own node, and an empty path means that node
        // itself. Reports come per curve, so two curves on one missing node give two.
        for (const engine::AnimationClip* clip : animator->animationClips())
            for (const auto& curve : clip->curves)
                if (!curve.path.empty() && !animator->transform().Find(curve.path))
                    problem("the clip " + clip->name + " of " + Name(*animator) + " has a curve for \"" +
                            curve.path + "\", which names no node below it");
    }
}

}  // namespace

void CheckRunLevelLayout(const engine::GameObject& root, const std::function<void(std::string)>& problem) {
    CheckPresses(root, problem);
    CheckDoorNodes(root, problem);
    CheckReach(root, problem);
    CheckClipCurves(root, problem);
}

}  // namespace stash
