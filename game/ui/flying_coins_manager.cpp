#include "game/ui/flying_coins_manager.h"

#include <utility>

#include "engine/data/registry.h"
#include "engine/scene/game_object.h"

namespace game {

ENGINE_REGISTER(FlyingCoinsManager) {}

void FlyingCoinsManager::Awake() {
    coinsPool.SetOwner(*this);
    coinsPool.CreatePool();
}

void FlyingCoinsManager::CreateFlyingCoins(int count, const engine::Transform& source,
                                           const engine::Transform& target, Arrival first, Arrival other) {
    for (int i = 0; i < count; ++i) {
        FlyingCoin& coin = coinsPool.Get();
        coin.gameObject().SetActive(true);
        // The coin itself is passed, not a ref: a flight cut short by its destruction still reports.
        const Arrival& arrival = i == 0 ? first : other;
        coin.StartFly(coinFlyTime, source, target, [&coin, arrival] {
            if (arrival) arrival(coin);
        });
    }
}

}  // namespace game
