/*
 * Gives physics tests short ways to set up boxes, spheres and bodies, and to see which contacts
 * were reported and in what order. A test builds its scene, attaches recorders, runs Steps and
 * compares TakeLog with the lines it expects. Recorders write to one shared log, so the order
 * between objects is kept as well, while counts and copied details stay in each recorder.
 */
#pragma once
// Builders for physics scenes and a behaviour that records the contact callbacks it receives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "tests/support/world_fixture.h"

namespace stash::testing {

// The static outlives a single test, so SetUp has to clear it or lines from the test before would
// show up.
inline std::vector<std::string>& ContactLog() {
    static std::vector<std::string> log;
    return log;
}

// Records "receiver:Event:other" for every contact callback, Stay included only when asked.
class ContactRecorder : public engine::Behaviour {
  public:
    void OnTriggerEnter(engine::Collider& other) override { Record("TriggerEnter", other); }
    void OnTriggerStay(engine::Collider& other) override {
        // Counted whether or not it is logged; a Stay can repeat step after step and would swamp
        // the Enter and Exit lines.
        ++triggerStays;
        if (logStays) Record("TriggerStay", other);
    }
    void OnTriggerExit(engine::Collider& other) override { Record("TriggerExit", other); }
    void OnCollisionEnter(const engine::Collision& c) override {
        collisions.push_back(c);
        Record("CollisionEnter", *c.collider);
    }
    void OnCollisionStay(const engine::Collision& c) override {
        ++collisionStays;
        lastStay = c;
        if (logStays) Record("CollisionStay", *c.collider);
    }
    void OnCollisionExit(const engine::Collision& c) override { Record("CollisionExit", *c.collider); }
    // Kept in hits alone; the shared log gets no line for it.
    void OnControllerColliderHit(const engine::ControllerColliderHit& hit) override { hits.push_back(hit); }

    // A ball that enters a zone gives "Ball:TriggerEnter:Zone". The receiver comes first, so two
    // recorders that meet each add a line of their own.
    void Record(const char* event, engine::Collider& other) {
        ContactLog().push_back(gameObject().name + ":" + event + ":" + other.gameObject().name);
    }

    bool logStays = false;
    int triggerStays = 0;
    int collisionStays = 0;
    std::vector<engine::Collision> collisions;
    engine::Collision lastStay;
    std::vector<engine::ControllerColliderHit> hits;
};

class PhysicsTest : public WorldTest {
  public:
    void SetUp() override {
        WorldTest::SetUp();
        ContactLog().clear();
    }

    engine::GameObject& Box(const std::string& name, const engine::Vector3& position,
                            const engine::Vector3& size, bool trigger = false) {
        auto& o = Make(name);
        o.transform().setPosition(position);
        auto& c = o.AddComponent<engine::BoxCollider>();
        // The full size goes to the collider, and the transform's scale is left alone.
        c.setSize(size);
        c.setIsTrigger(trigger);
        return o;
    }

    engine::GameObject& Sphere(const std::string& name, const engine::Vector3& position, float radius,
                               bool trigger = false) {
        auto& o = Make(name);
        o.transform().setPosition(position);
        auto& c = o.AddComponent<engine::SphereCollider>();
        c.setRadius(radius);
        c.setIsTrigger(trigger);
        return o;
    }

    engine::Rigidbody& Body(engine::GameObject& o, bool kinematic = false, bool gravity = true) {
        auto& rb = o.AddComponent<engine::Rigidbody>();
        rb.setIsKinematic(kinematic);
        rb.setUseGravity(gravity);
        return rb;
    }

    ContactRecorder& Recorder(engine::GameObject& o) { return o.AddComponent<ContactRecorder>(); }

    // Runs fixed steps (one per frame at the fixed step length).
    void Steps(int count) { Tick(count, engine::Time::fixedDeltaTime()); }

    std::vector<std::string> TakeLog() {
        // auto drops the reference and copies the log; a reference would be emptied by the clear
        // that follows.
        auto out = ContactLog();
        ContactLog().clear();
        return out;
    }
};

}  // namespace stash::testing
