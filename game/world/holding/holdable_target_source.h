#pragma once
// Whatever can name the holdable a figure would act on next: the object its holder would pick up,
// or the slot its releaser would fill. The highlight asks it once a frame.
namespace game {

class HoldableObject;

class IHoldableTargetSource {
  public:
    virtual ~IHoldableTargetSource() = default;
    // The target now, or nullptr.
    virtual HoldableObject* GetTarget() = 0;
};

}  // namespace game
