/*
 * Forwards a component's look-ups to its game object and starts and stops the coroutines a
 * behaviour owns. Enabling goes through RefreshLive, which decides whether OnEnable or OnDisable
 * is due. Routine states live in the world's internals, found by id, and point back to their
 * owner.
 */
#include "engine/scene/component.h"

#include "engine/scene/game_object.h"
#include "engine/scene/world_internals.h"

namespace engine {

Component::~Component() = default;
Behaviour::~Behaviour() = default;

Transform& Component::transform() const {
    return gameObject_->transform();
}
const std::string& Component::tag() const {
    return gameObject_->tag();
}
bool Component::CompareTag(std::string_view t) const {
    return gameObject_->CompareTag(t);
}

std::string Component::ToString() const {
    return (gameObject_ ? gameObject_->name : name) + " (" + TypeName() + ")";
}

void Behaviour::setEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    if (gameObject_) ++gameObject_->componentsVersion_;
    detail::RefreshLive(*this);
}

RoutineHandle Behaviour::StartCoroutine(Routine routine) {
    World* world = World::TryCurrent();
    if (!world || !routine.valid() || IsBeingDestroyed() || !gameObject().activeInHierarchy() ||
        !detail::InLiveScene(gameObject()))
        return {};
    auto& in = world->internals();
    auto state = std::make_unique<detail::RoutineState>();
    detail::RoutineState& s = *state;
    s.id = in.nextRoutineId++;
    s.owner = this;
    s.root = routine.Release();
    s.root.promise().state = &s;
    s.current = s.root;
    ++routineCount_;
    in.routinesById[s.id] = &s;
    in.routines.push_back(std::move(state));
    // Taken before the first step runs, so the return does not need s, which may have ended by
    // then.
    const RoutineHandle handle(s.id);
    in.Resume(s);
    return handle;
}

void Behaviour::StopCoroutine(RoutineHandle handle) {
    World* world = World::TryCurrent();
    if (!world || !handle) return;
    auto& in = world->internals();
    auto it = in.routinesById.find(handle.id());
    // An id that is no longer listed, or belongs to another behaviour, is ignored.
    if (it == in.routinesById.end() || it->second->owner != this) return;
    detail::RoutineState& s = *it->second;
    // A routine stopped from inside its own step is still on the stack, so it is only flagged; any
    // other is finished at once.
    if (s.running)
        s.cancelled = true;
    else
        in.Finish(s);
}

void Behaviour::StopAllCoroutines() {
    if (World* world = World::TryCurrent()) world->internals().CancelRoutinesOf(*this);
}

namespace detail {
void SetPhaseMask(Component& component, uint8_t mask) {
    if (auto* b = dynamic_cast<Behaviour*>(&component)) b->phaseMask_ = mask;
}
}  // namespace detail

}  // namespace engine
