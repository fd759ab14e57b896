/*
 * Validates the time scale and fixed step before storing them, so a rejected value throws and
 * leaves the shared state unchanged.
 */
#include "engine/time/time.h"

#include <stdexcept>
#include <string>

namespace engine {

void Time::setTimeScale(float scale) {
    // Negating the test also rejects NaN, for which >= is false.
    if (!(scale >= 0))
        throw std::invalid_argument("Time::setTimeScale: the scale must be 0 or more, got " +
                                    std::to_string(scale));
    s_.timeScale = scale;
}

void Time::setFixedDeltaTime(float dt) {
    if (!(dt > 0))
        throw std::invalid_argument("Time::setFixedDeltaTime: the step must be positive, got " +
                                    std::to_string(dt));
    s_.fixedDeltaTime = dt;
}

}  // namespace engine
