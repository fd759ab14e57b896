/*
 * Defines the data types that the document tests fill in, write and read back. A type lists its
 * members in a Fields template, which hands each name and member by reference to a visitor, so one
 * listing can serve both reading and writing. Target has no fields to visit; it keeps a log of the
 * calls made on it, which a test can compare with what it expected.
 */
#pragma once
// Component and asset types with one field of every kind, for the document tests.
#include <map>
#include <string>
#include <vector>

#include "engine/data/event.h"
#include "engine/data/fields.h"
#include "engine/data/resources.h"
#include "engine/scene/game_object.h"

namespace stash::testing {

// The values leave a gap, 0 then 3, so a value cannot double as an index into the names.
enum class Mood { calm = 0, angry = 3 };
ENGINE_ENUM_NAMES(Mood, {Mood::calm, "calm"}, {Mood::angry, "angry"})

struct Limits {
    int low = 0;
    float high = 1;
    template <class V>
    void Fields(V& v) {
        v("low", low);
        v("high", high);
    }
};

class Kind : public engine::Asset {
  public:
    std::string label;
    int weight = 0;
    template <class V>
    void Fields(V& v) {
        v("label", label);
        v("weight", weight);
    }
};

class Probe : public engine::Behaviour {
  public:
    int count = 0;
    float speed = 1.5f;
    bool flag = false;
    std::string text;
    Mood mood = Mood::calm;
    engine::Vector3 offset{0, 0, 0};
    // The first number is w, so this is the rotation that turns nothing.
    engine::Quaternion turn{1, 0, 0, 0};
    engine::Color tint = engine::Color::white;
    std::vector<int> numbers;
    std::map<std::string, float> weights;
    Limits limits;
    engine::Ref<engine::GameObject> partner;
    engine::Ref<Probe> peer;
    std::vector<engine::Ref<engine::Transform>> points;
    std::shared_ptr<Kind> kind;
    engine::Event<> onPoke;
    engine::Event<int> onCount;

    template <class V>
    void Fields(V& v) {
        v("count", count);
        v("speed", speed);
        v("flag", flag);
        v("text", text);
        v("mood", mood);
        v("offset", offset);
        v("turn", turn);
        v("tint", tint);
        v("numbers", numbers);
        v("weights", weights);
        v("limits", limits);
        v("partner", partner);
        v("peer", peer);
        v("points", points);
        v("kind", kind);
        v("onPoke", onPoke);
        v("onCount", onCount);
    }
};

// Records the operations that callback lists call on it.
class Target : public engine::Behaviour {
  public:
    // Entries stay in call order, and the argument type in the Set texts shows which overload ran.
    std::vector<std::string> calls;
    void Ping() { calls.push_back("Ping()"); }
    void Set(int n) { calls.push_back("Set(int " + std::to_string(n) + ")"); }
    // std::to_string writes six decimals, so 1.5 is recorded as "Set(float 1.500000)".
    void Set(float f) { calls.push_back("Set(float " + std::to_string(f) + ")"); }
    void Say(std::string s) { calls.push_back("Say(" + s + ")"); }
    void Toggle(bool b) { calls.push_back(std::string("Toggle(") + (b ? "true" : "false") + ")"); }
    // A null object is recorded as "Link(null)" and never dereferenced.
    void Link(engine::GameObject* o) { calls.push_back("Link(" + (o ? o->name : std::string("null")) + ")"); }
};

}  // namespace stash::testing
