#pragma once
// One card of the shop: a copy of the shop's card template showing one record. Bought cards are
// "opened"; the highlighted one is the page's selection. The template taps `Activate()`.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/data/event.h"
#include "engine/math/color.h"
#include "engine/render/effects.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/ui/shop_item_scriptable.h"

namespace game {

struct RarityParams {
    engine::Color color = engine::Color::white;
    std::string name;

    template <class V>
    void Fields(V& v) {
        v("color", color);
        v("name", name);
    }
};

class ShopItem : public engine::Behaviour {
  public:
    engine::Ref<engine::Image> iconImage;
    std::shared_ptr<ShopItemScriptable> item;
    engine::Ref<engine::Text> rarityText;
    engine::Ref<engine::Text> costText;
    engine::Ref<engine::Button> adsButton;
    engine::Ref<engine::Animator> anim;  // the card's own, fetched at creation
    std::vector<RarityParams> rarityParams;
    engine::Ref<engine::Image> rarityPlank;
    engine::Event<> onOpen;
    engine::Event<> onClose;
    bool isOpened = false;
    // The page's selection logic, set when the page is built.
    std::function<void(ShopItem&)> onActivateAction;
    engine::Event<> onActivate;
    engine::Event<> onDisactivate;
    engine::Ref<engine::ParticleSystem> particles;

    bool IsDefault() const { return isDefault_; }
    // The record's name, empty without a record.
    std::string ItemName() const { return item ? item->name : std::string(); }

    void Init();
    void SetIcon();
    void Load(const std::string& pageKey);
    void Save(const std::string& pageKey) const;
    void Activate() { Activate(false); }
    void Activate(bool silent);
    void Disactivate();
    void Open();
    void Close();
    void PlayEffect();
    void OnOpen() { onOpen.Invoke(); }
    void OnClose() { onClose.Invoke(); }
    void OnActivate() { onActivate.Invoke(); }
    void OnDisactivate() { onDisactivate.Invoke(); }

    void Awake() override;

    template <class V>
    void Fields(V& v) {
        v("iconImage", iconImage);
        v("item", item);
        v("rarityText", rarityText);
        v("costText", costText);
        v("adsButton", adsButton);
        v("rarityParams", rarityParams);
        v("rarityPlank", rarityPlank);
        v("onOpen", onOpen);
        v("onClose", onClose);
        v("isOpened", isOpened);
        v("onActivate", onActivate);
        v("onDisactivate", onDisactivate);
        v("particles", particles);
    }

  private:
    bool isDefault_ = false;
};

}  // namespace game
