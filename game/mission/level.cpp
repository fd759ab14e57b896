/*
 * Decodes the level's graph text anew on each call and keeps no copy.
 */
#include "game/mission/level.h"

#include "engine/core/base64.h"
#include "engine/data/registry.h"

namespace game {

std::vector<uint8_t> Level::Data() const {
    if (bytes.empty()) return {};
    return engine::Base64Decode(bytes);
}

ENGINE_REGISTER(Level) {}

}  // namespace game
