#include "engine/physics/physics_world.h"

#include "engine/physics/physics_scene.h"
#include "engine/scene/game_object.h"
#include "engine/time/time.h"

namespace engine {

PhysicsWorld::PhysicsWorld() : scene_(std::make_unique<detail::PhysicsScene>()) {}
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::Current() {
    return World::Current().Get<PhysicsWorld>();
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
