#pragma once
// The parts of a run level: its root (MaxLevel), the finish, and the way markers that double as
// respawn points.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/data/resources.h"
#include "engine/physics/collider.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/transform.h"
#include "game/world/character/character_controller_max.h"

namespace game {

// One run of a game: how many race and how many of them qualify.
struct RunSettings {
    int numPlayers = 0;
    int numWinners = 0;

    template <class V>
    void Fields(V& v) {
        v("numPlayers", numPlayers);
        v("numWinners", numWinners);
    }
};

// Where a racer that fell out of the course is put back.
class IRespawnPoint {
  public:
    virtual ~IRespawnPoint() = default;
    virtual engine::Transform& GetPoint() = 0;
};

class MaxLevel : public engine::Behaviour {
  public:
    // Consumed as racers are placed.
    std::vector<engine::Ref<engine::Transform>> spawnPoints;
    engine::Ref<CharacterControllerMax> player;      // not read by the game
    engine::Ref<CharacterControllerMax> aiTemplate;  // a template, copied for each AI racer
    std::string task;
    std::shared_ptr<engine::AudioClip> music;  // not read by the game

    template <class V>
    void Fields(V& v) {
        v("spawnPoints", spawnPoints);
        v("player", player);
        v("aiTemplate", aiTemplate);
        v("task", task);
        v("music", music);
    }
};

// Raises "OnFinished" with each racer whose collider enters its trigger.
class Finish : public engine::Behaviour {
  public:
    void OnTriggerEnter(engine::Collider& other) override;
};

// A plain marker of the finish line.
class FinishPoint : public engine::Behaviour {};

// A way marker the runners choose between; also a respawn point.
class ChooseWay : public engine::Behaviour, public IRespawnPoint {
  public:
    engine::Transform& GetPoint() override { return transform(); }
};

}  // namespace game
