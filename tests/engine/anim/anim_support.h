#pragma once
// Shared pieces of the animation tests: a content folder of their own, a component whose
// operations animation events call, and a state behaviour that records its hooks.
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/time/time.h"
#include "tests/support/world_fixture.h"

namespace stash::testing {

inline std::vector<std::string>& AnimCalls() {
    static std::vector<std::string> calls;
    return calls;
}

// Receives animation events ("Record" with a string, "Ping" without an argument).
class EventSink : public engine::Behaviour {
  public:
    void Record(const std::string& what) {
        AnimCalls().push_back(what);
        times.push_back(engine::Time::time());
    }
    void Ping() { AnimCalls().push_back("ping"); }
    std::vector<float> times;
};

class StateRecorder : public engine::StateMachineBehaviour {
  public:
    void OnStateEnter(engine::Animator& a, const engine::AnimatorStateInfo& info, int) override {
        AnimCalls().push_back(tag + "enter:" + info.name);
        ++enters;
        (void)a;
    }
    void OnStateExit(engine::Animator&, const engine::AnimatorStateInfo& info, int) override {
        AnimCalls().push_back(tag + "exit:" + info.name);
        ++exits;
    }
    std::string tag;
    int enters = 0;
    int exits = 0;
    template <class V>
    void Fields(V& v) {
        v("tag", tag);
    }
};

// A content folder of its own, with no animation calls recorded yet.
class ContentTest : public ContentFolderTest {
  public:
    void SetUp() override {
        ContentFolderTest::SetUp();
        AnimCalls().clear();
    }
    void WriteResource(const std::string& path, const std::string& text) {
        WriteResourceFile(path + ".json", text);
    }
};

}  // namespace stash::testing
