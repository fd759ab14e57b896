#include "game/run/npc.h"

#include <algorithm>
#include <sstream>

#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/scene/world.h"
#include "engine/time/random.h"

namespace game {

void NPC::Start() {
    if (!controller) controller = GetComponent<CharacterControllerMax>();
    target_ = &transform();
}

void NPC::Update() {
    if (controller) {
        engine::Vector3 to =
            (target_ ? target_->position() : transform().position()) - transform().position();
        to.y = 0;
        const engine::Vector3 direction = engine::Normalized(to);
        move_ = {direction.x, direction.z};
        controller->Move(move_, forceJump);
        // Without a path every frame is past its end: the next marker is chosen.
        ChooseNextWay();
    }
    forceJump = false;
    forceStop = false;
}

void NPC::ChooseNextWay() {
    std::erase_if(ways_, [](const auto& w) { return !w; });
    if (ways_.empty())
        for (ChooseWay* way : engine::FindObjectsOfType<ChooseWay>()) ways_.emplace_back(way);
    if (ways_.empty()) return;

    const engine::Vector3 at = transform().position();
    auto progress = [&](const ChooseWay& w) {
        return engine::Dot(w.transform().forward(), w.transform().position() - at);
    };
    std::vector<std::pair<float, ChooseWay*>> sorted;
    for (auto& w : ways_) sorted.emplace_back(progress(*w), w.get());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    std::vector<ChooseWay*> accepted;
    float first = -1;
    for (const auto& [ahead, way] : sorted) {
        if (log) {
            std::ostringstream line;
            const engine::Vector3 offset = way->transform().position() - at;
            line << "Check " << way->ToString() << " (" << offset.x << ", " << offset.y << ", " << offset.z
                 << ") " << ahead << " " << first << " " << accepted.size();
            engine::Log::Info(line.str(), this);
        }
        if (ahead < kAheadAtLeast) continue;
        if (accepted.empty()) {
            first = ahead;
        } else if (ahead > first + kRowDepth) {
            break;
        }
        accepted.push_back(way);
    }
    std::stable_sort(accepted.begin(), accepted.end(), [&](ChooseWay* a, ChooseWay* b) {
        return engine::Distance(a->transform().position(), at) <
               engine::Distance(b->transform().position(), at);
    });
    if (accepted.size() > kChoices) accepted.resize(kChoices);
    if (log) {
        engine::Log::Info("Choose from " + std::to_string(accepted.size()), this);
        for (size_t i = 0; i < accepted.size(); ++i)
            engine::Log::Info(std::to_string(i) + " " + accepted[i]->ToString(), this);
    }
    if (accepted.empty()) return;
    target_ = &accepted[engine::Random::Range(0, static_cast<int>(accepted.size()))]->transform();
}

ENGINE_REGISTER(NPC) {}

}  // namespace game
