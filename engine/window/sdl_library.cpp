#include "engine/window/sdl_library.h"

#include <SDL.h>

#include <stdexcept>
#include <string>

namespace engine::detail {

SdlSubsystem::SdlSubsystem(uint32_t flags) : flags_(flags) {
    if (SDL_InitSubSystem(flags) != 0)
        throw std::runtime_error(std::string("SDL does not start: ") + SDL_GetError());
}

SdlSubsystem::~SdlSubsystem() {
    SDL_QuitSubSystem(flags_);
    // The last one out ends SDL's own bookkeeping too.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

}  // namespace engine::detail
