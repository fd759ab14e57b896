/*
 * Drives three level props: a belt and a spring that push racers on contact, and a shuttle moved
 * by setting its position. Belt and spring find the racer and its body through the same two
 * helpers; the belt also remembers its riders, so that it can turn their stop force back on. The
 * shuttle needs Start to pick a target before Update or a trigger has any effect.
 */
#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/physics/rigidbody.h"
#include "engine/time/random.h"
#include "engine/time/time.h"
#include "game/world/props/accelerator.h"
#include "game/world/props/rail_bit.h"
#include "game/world/props/spring.h"

namespace game {

namespace {

// Looks on the collider's own object only, not on its ancestors.
CharacterControllerMax* RacerOf(const engine::Collision& c) {
    return c.collider ? c.collider->GetComponent<CharacterControllerMax>() : nullptr;
}

engine::Rigidbody* BodyOf(CharacterControllerMax& racer) {
    return racer.rb ? racer.rb.get() : racer.GetComponent<engine::Rigidbody>();
}

}  // namespace

void Accelerator::Start() {
    if (!rend) {
        engine::Log::Error("Accelerator " + gameObject().name + ": no renderer; the belt does not scroll",
                           this);
        return;
    }
    if (materialIndex < 0) {
        belt_ = rend->material();
    } else {
        const auto& own = rend->materials();
        if (materialIndex < static_cast<int>(own.size()))
            belt_ = own[materialIndex];
        else
            engine::Log::Error("Accelerator " + gameObject().name + ": materialIndex " +
                                   std::to_string(materialIndex) + " is beyond the renderer's " +
                                   std::to_string(own.size()) + " materials; the belt does not scroll",
                               this);
    }
    // Scrolling continues from the material's own offset instead of jumping to zero.
    if (belt_) textureOffset_ = belt_->mainTextureOffset();
}

void Accelerator::Update() {
    if (!belt_) return;
    textureOffset_ += speed * engine::Time::deltaTime();
    belt_->SetTextureOffset(kBaseMap, textureOffset_);
    belt_->setMainTextureOffset(textureOffset_);
}

engine::Vector3 Accelerator::ForceAt(const engine::Vector3& velocity) const {
    // Written as a negation so that NaN is refused too; it also keeps the division below away from
    // zero.
    if (!(maxSpeed > 0)) return {0, 0, 0};
    const engine::Vector3 right = transform().right();
    const float s = pushForce < 0 ? -1.f : 1.f;
    const float along = engine::Dot(velocity, right);
    // The factor falls with the speed along the push. With pushForce 10 and maxSpeed 5 the force
    // is 11 at rest, 1 at speed 5, zero at 5.5 and against the motion above that. The sign s makes
    // the same hold for a belt pushing left.
    return right * (pushForce * (1.1f - s * along / maxSpeed));
}

Accelerator::Rider* Accelerator::Track(const engine::Collision& collision) {
    CharacterControllerMax* racer = RacerOf(collision);
    if (!racer) return nullptr;
    // An entry already present is kept, so Enter and Stay can both call this for one collider.
    auto [it, added] =
        riders_.try_emplace(collision.collider->GetInstanceID(), Rider{collision.collider, racer});
    return &it->second;
}

void Accelerator::OnCollisionEnter(const engine::Collision& collision) {
    Track(collision);
}

void Accelerator::OnCollisionStay(const engine::Collision& collision) {
    // Dead entries go before Track runs, which could otherwise hand back an old entry whose empty
    // racer is dereferenced below.
    std::erase_if(riders_, [](const auto& entry) { return !entry.second.collider || !entry.second.racer; });
    if (collision.contacts.empty()) return;  // no touch to push through
    Rider* rider = Track(collision);
    if (!rider) return;
    CharacterControllerMax& racer = *rider->racer;
    engine::Rigidbody* body = BodyOf(racer);
    if (!body) return;
    if (!(maxSpeed > 0)) {
        if (!maxSpeedLogged_) {
            maxSpeedLogged_ = true;
            engine::Log::Error("Accelerator " + gameObject().name + ": maxSpeed " + std::to_string(maxSpeed) +
                                   " is not positive; the belt pushes nothing",
                               this);
        }
    } else {
        body->AddForce(ForceAt(body->velocity()), engine::ForceMode::Force);
    }
    // Repeated on each touching step, even when the belt pushes nothing; the entry made by Track
    // lets Exit or OnDisable turn it back on.
    racer.setStopForce(false);
}

void Accelerator::OnCollisionExit(const engine::Collision& collision) {
    if (!collision.collider) return;
    auto it = riders_.find(collision.collider->GetInstanceID());
    if (it == riders_.end()) return;
    if (it->second.racer) it->second.racer->setStopForce(true);
    riders_.erase(it);
}

void Accelerator::OnDisable() {
    // A disabled belt hears no contact end: its riders brake again now.
    for (auto& [id, rider] : riders_)
        if (rider.racer) rider.racer->setStopForce(true);
    riders_.clear();
}

void Spring::OnCollisionStay(const engine::Collision& collision) {
    CharacterControllerMax* racer = RacerOf(collision);
    if (!racer || collision.contacts.empty()) return;
    const engine::Vector3 n = -collision.contacts[0].normal;
    engine::Vector3 dir = n;
    float k = 1;
    if (onlyForward) {
        dir = transform().forward();
        // A square touch gives 1, one at 60 degrees 0.5, and a touch from behind 0 rather than a
        // pull.
        k = std::clamp(engine::Dot(dir, n), 0.f, 1.f);
    }
    const engine::Vector3 force = dir * (k * pushForce);
    // Tests the vertical part of the force, so pushForce counts: at 10, a direction with y 0.1
    // gives 1 and goes to the body.
    if (engine::Dot(force, engine::Vector3(0, 1, 0)) > kUpward) {
        if (engine::Rigidbody* body = BodyOf(*racer)) body->AddForce(force, engine::ForceMode::Force);
    } else if (k > kSideways && force != engine::Vector3(0, 0, 0)) {
        // A shove of nothing would still take the racer's steering for the shove's time.
        racer->Push(force);
    }
}

void RailBit::ChangeDir() {
    target_ = target_.get() == point1.get() ? point2 : point1;
}

void RailBit::Start() {
    if (!point1 || !point2) {
        engine::Log::Error(
            "RailBit " + gameObject().name + ": needs both point1 and point2; it stays where it is", this);
        return;
    }
    if (randomize) speed *= engine::Random::Range(0.9f, 1.1f);
    const engine::Vector3 at = transform().position();
    target_ =
        engine::Distance(point1->position(), at) < engine::Distance(point2->position(), at) ? point1 : point2;
}

void RailBit::Update() {
    if (!target_ || !point1 || !point2) return;
    const engine::Vector3 at = transform().position();
    engine::Vector3 d = target_->position() - at;
    d.y = 0;
    const float step = std::abs(speed) * engine::Time::deltaTime();
    // Arriving within one step snaps to the end, height included, so the shuttle does not
    // overshoot. At speed 3 and 0.02 s a step is 0.06. Past this test d is longer than zero and
    // can be normalised.
    if (engine::Magnitude(d) <= step) {
        transform().setPosition(target_->position());
        ChangeDir();
    } else {
        transform().setPosition(at + engine::Normalized(d) * step);
    }
}

void RailBit::OnTriggerEnter(engine::Collider& other) {
    if (target_ && other.GetComponent<RailBit>()) ChangeDir();
}

ENGINE_REGISTER(Accelerator) {}
ENGINE_REGISTER(Spring) {}
ENGINE_REGISTER(RailBit) {}

}  // namespace game
