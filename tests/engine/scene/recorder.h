#pragma once
// A behaviour that records every lifecycle call as "name:Hook", so tests assert the order.
#include <string>
#include <vector>

#include "engine/scene/game_object.h"

namespace stash::testing {

inline std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

class Recorder : public engine::Behaviour {
  public:
    void Awake() override { Record("Awake"); }
    void OnEnable() override { Record("OnEnable"); }
    void Start() override { Record("Start"); }
    void Update() override { Record("Update"); }
    void LateUpdate() override { Record("LateUpdate"); }
    void FixedUpdate() override { Record("FixedUpdate"); }
    void OnDisable() override { Record("OnDisable"); }
    void OnDestroy() override { Record("OnDestroy"); }

    void Record(const char* hook) {
        if (!quiet) Calls().push_back(gameObject().name + ":" + hook);
    }
    bool quiet = false;
};

// Only Update is overridden: the frame loop must not call the others.
class UpdateOnly : public engine::Behaviour {
  public:
    void Update() override { ++updates; }
    int updates = 0;
};

}  // namespace stash::testing
