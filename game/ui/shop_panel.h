#pragma once
// The shop: the coin balance and pages of skin cards, one page per skin type. Bought flags, each
// page's current card and the balance are kept in the stored preferences; selecting a bought card
// dresses the bound skin controllers. While open, a camera and the sun frame the figure.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/document.h"
#include "engine/math/quaternion.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/time/routine.h"
#include "game/core/singleton.h"
#include "game/ui/items_panel.h"
#include "game/ui/scin_controller.h"
#include "game/ui/shop_item.h"

namespace game {

enum class CameraLookTarget { Body = 0, Head = 1, Horse = 2 };
ENGINE_ENUM_NAMES(CameraLookTarget, {CameraLookTarget::Body, "Body"}, {CameraLookTarget::Head, "Head"},
                  {CameraLookTarget::Horse, "Horse"})

using ShopRecords = std::vector<std::shared_ptr<ShopItemScriptable>>;
using CardAction = std::function<void(ShopItem&)>;

// One page of the shop. Its cards call back into it, so `merch` keeps its size once the shop has
// loaded.
struct ItemType {
    std::string scinType = "scin";
    CameraLookTarget cameraLook = CameraLookTarget::Body;
    engine::Ref<ItemsPanel> itemsPanel;
    engine::Ref<ShopPageButton> shopPageButton;
    std::string current;
    std::vector<engine::Ref<ShopItem>> items;
    // The bound skin controllers' SetScin.
    engine::Event<std::shared_ptr<ShopItemScriptable>, bool> onActivate;

    // Makes the page's cards from the records of its skin type and reads their stored state.
    void Build(const std::string& pageKey, const engine::Prefab* cardTemplate, ShopRecords records,
               const CardAction& selectAction, const CardAction& advertAction);
    void Select(ShopItem& card);
    void Highlight(const std::string& name, bool silent);
    ShopItem* GetCurrentItem() const;
    void SelectCurrent();
    void SaveItems(const std::string& pageKey) const;

    template <class V>
    void Fields(V& v) {
        v("scinType", scinType);
        v("cameraLook", cameraLook);
        v("itemsPanel", itemsPanel);
        v("shopPageButton", shopPageButton);
        v("current", current);
        v("items", items);
        v("onActivate", onActivate);
    }
};

class ShopPanel : public Singleton<ShopPanel> {
  public:
    engine::Ref<engine::Text> coinsText;
    std::shared_ptr<engine::Prefab> itemTemplate;
    std::vector<ItemType> merch;
    engine::Ref<engine::Camera> shopCamera;
    engine::Ref<engine::Light> sunLight;
    engine::Vector3 cameraLocalOffset{0, 0, 0};
    engine::Vector3 cameraAddLocalRotation{0, 0, 0};
    float cameraLerpSpeed = 5;
    std::string resourcesPath;
    engine::Ref<engine::Button> buyButton;
    engine::Ref<engine::Text> buyButtonCostText;
    int currentPage = 0;
    engine::Event<int> onCoinsCountChanged;
    engine::Event<> onActivate;
    engine::Event<> onDisactivate;

    // The balance. Setting it shows and stores it, then tells the listeners; it is not clamped.
    int Coins() const { return coins_; }
    void SetCoins(int value);
    bool IsActive() const { return isActive_; }
    // False when the records did not load: such a shop never writes the store.
    bool IsBuilt() const { return built_; }

    void Activate();
    void Disactivate();
    void SelectPage(int index);
    void ResetMerch();
    void UpdateEvents(const std::vector<engine::Ref<ScinController>>& controllers);
    void BuyItem(ShopItem& card);
    void BuyItemForAds(ShopItem& card);
    void Load();
    void Save();
    void UpdateCamera(float unused = 0);
    engine::Routine ForceScrollScrollRectUp(engine::Ref<engine::ScrollRect> scrollRect);
    engine::Routine ForceScrollScrollRectDown(engine::Ref<engine::ScrollRect> scrollRect);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationQuit() override { Save(); }
    void OnApplicationFocus(bool focus) override {
        if (!focus) Save();
    }

    template <class V>
    void Fields(V& v) {
        v("coinsText", coinsText);
        v("itemTemplate", itemTemplate);
        v("merch", merch);
        v("shopCamera", shopCamera);
        v("sunLight", sunLight);
        v("cameraLocalOffset", cameraLocalOffset);
        v("cameraAddLocalRotation", cameraAddLocalRotation);
        v("cameraLerpSpeed", cameraLerpSpeed);
        v("resourcesPath", resourcesPath);
        v("buyButton", buyButton);
        v("buyButtonCostText", buyButtonCostText);
        v("currentPage", currentPage);
        v("coins", coins_);
        v("onCoinsCountChanged", onCoinsCountChanged);
        v("onActivate", onActivate);
        v("onDisactivate", onDisactivate);
    }

  private:
    void UpdatePageButtons();
    void ShowBuyButton(ShopItem& card);
    // Activates the page's current card; a page without one is logged and skipped.
    void ActivateCurrent(size_t page, const char* step);
    engine::Routine ForceScroll(engine::Ref<engine::ScrollRect> scrollRect, float position);

    int coins_ = 0;
    bool isActive_ = false;
    bool built_ = false;
    engine::Quaternion savedCameraRotation = engine::Identity();
    engine::Quaternion savedLightRotation = engine::Identity();
};

}  // namespace game
