#include "engine/physics/physics_world.h"

#include "engine/physics/physics_scene.h"
#include "engine/scene/game_object.h"
#include "engine/time/time.h"

namespace engine {

namespace {
// The last world asked for and its physics: every query asks, and finding a system by its type
// hashes the type's name. Forgotten when that physics goes (with its world).
const World* g_lastWorld = nullptr;
PhysicsWorld* g_lastPhysics = nullptr;
}  // namespace

PhysicsWorld::PhysicsWorld() : scene_(std::make_unique<detail::PhysicsScene>()) {}

PhysicsWorld::~PhysicsWorld() {
    if (g_lastPhysics == this) {
        g_lastPhysics = nullptr;
        g_lastWorld = nullptr;
    }
}

PhysicsWorld& PhysicsWorld::Current() {
    World& world = World::Current();
    if (g_lastPhysics && g_lastWorld == &world) return *g_lastPhysics;
    PhysicsWorld& physics = world.Get<PhysicsWorld>();
    g_lastWorld = &world;
    g_lastPhysics = &physics;
    return physics;
}

PhysicsWorld* PhysicsWorld::TryCurrent() {
    World* world = World::TryCurrent();
    return world ? world->Find<PhysicsWorld>() : nullptr;
}

void PhysicsWorld::FixedStep() {
    scene_->Step(Time::fixedDeltaTime());
}

void PhysicsWorld::Simulate(float dt) {
    if (dt > 0) scene_->Step(dt);
}

const PhysicsWorld::StepTimes& PhysicsWorld::stepTimes() const {
    return scene_->stepTimes;
}

void PhysicsWorld::ResetStepTimes() {
    scene_->stepTimes = {};
}

// ---- the small value types -----------------------------------------------------------------

GameObject& Collision::gameObject() const {
    return collider->gameObject();
}
Transform& Collision::transform() const {
    return collider->transform();
}

Rigidbody* ControllerColliderHit::rigidbody() const {
    return collider ? collider->attachedRigidbody() : nullptr;
}
GameObject& ControllerColliderHit::gameObject() const {
    return collider->gameObject();
}
Transform& ControllerColliderHit::transform() const {
    return collider->transform();
}

Transform& RaycastHit::transform() const {
    return collider->transform();
}

}  // namespace engine
