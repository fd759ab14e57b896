/*
 * Moves interface elements, spins nodes, sticks an object to a bone, cycles label texts and
 * switches off collisions within one physics layer. The components share nothing with one another.
 * FallingClouds works from its own copy of the position, set up in Start and written back to the
 * node in each Update, so Start has to run first. A missing node, bone or controller is logged and
 * leaves the object as it was.
 */
#include "game/core/scene_behaviours.h"

#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/physics/physics.h"
#include "engine/time/random.h"
#include "engine/time/time.h"

namespace game {

void FallingClouds::Start() {
    node_ = dynamic_cast<engine::RectTransform*>(&transform());
    if (!node_) {
        engine::Log::Error("FallingClouds: its node is not an interface element, so it stays still", this);
        return;
    }
    position_ = {node_->anchoredPosition().x, y1};
    target_ = y2;
    DrawRandomValues();
    node_->setAnchoredPosition(position_);
}

// Changes only position_ for the x value; the callers write it to the node afterwards, so that
// write has to stay behind this call.
void FallingClouds::DrawRandomValues() {
    if (randomXPos) position_.x = engine::Random::Range(x1, x2);
    if (randomSize) {
        const float s = engine::Random::Range(s1, s2);
        node_->setLocalScale({s, s, s});
    }
    if (randomSpeed) velocity = engine::Random::Range(v1, v2);
}

void FallingClouds::Update() {
    if (!node_) return;
    const float step = velocity * engine::Time::deltaTime();
    // The direction follows from which side the target lies on, so velocity is a plain speed. At y
    // 3 with target 0, a step of 5 lands on -2 and counts as arrived.
    if (target_ > position_.y) {
        position_.y += step;
        if (position_.y < target_) {
            node_->setAnchoredPosition(position_);
            return;
        }
    } else {
        position_.y -= step;
        if (position_.y > target_) {
            node_->setAnchoredPosition(position_);
            return;
        }
    }
    if (pingpong) {
        // Back toward the other end, whichever of the two lies above.
        target_ = target_ == y2 ? y1 : y2;
    } else {
        // A restart is always at y1, whichever way the element moves.
        position_.y = y1;
    }
    DrawRandomValues();
    node_->setAnchoredPosition(position_);
}

void Rotate::Update() {
    transform().Rotate(axis * (speed * engine::Time::deltaTime()), engine::Space::Self);
}

void BoneChild::Start() {
    if (setOnStart) SetToBoneChild();
}

void BoneChild::SetToBoneChild(engine::Animator* controller) {
    engine::Transform* node = controller ? controller->GetBoneTransform(bone) : nullptr;
    if (!node) {
        engine::Log::Error(
            std::string("BoneChild: ") +
                (controller ? "the figure has no bone " + std::string(engine::HumanBoneName(bone))
                            : std::string("no animation controller")) +
                ", so the object stays where it is",
            this);
        return;
    }
    // The world pose is kept while changing parent; trsData, if used, then replaces the local
    // pose, so it must come second.
    transform().SetParent(node, true);
    if (useTRSData) trsData.ApplyTo(transform());
}

void TextSwitcher::Awake() {
    Switch();
}

void TextSwitcher::Switch() {
    if (textList.empty()) return;
    // Guards against a list shortened since the last call.
    if (index_ >= static_cast<int>(textList.size())) index_ = 0;
    if (text) text->setText(textList[index_]);
    ++index_;
    // Wrapping here too keeps index() on the text shown next: with three texts, showing the third
    // leaves 0.
    if (index_ >= static_cast<int>(textList.size())) index_ = 0;
}

void SetPhysicsLayersMatrix::Awake() {
    engine::Physics::IgnoreLayerCollision(kLayer, kLayer, true);
}

ENGINE_REGISTER(FallingClouds) {}
ENGINE_REGISTER(Rotate) {}
ENGINE_REGISTER(BoneChild) {
    // Lambdas tell the two overloads apart.
    type.Op("SetToBoneChild", [](BoneChild& c) { c.SetToBoneChild(); });
    type.Op("SetToBoneChild",
            [](BoneChild& c, engine::Animator* controller) { c.SetToBoneChild(controller); });
}
ENGINE_REGISTER(TextSwitcher) {
    type.Op("Switch", &TextSwitcher::Switch);
}
ENGINE_REGISTER(SetPhysicsLayersMatrix) {}

}  // namespace game
