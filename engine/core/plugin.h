#pragma once
// Parts of the engine that link large system stacks (the window, sound and display libraries,
// the network and TLS libraries) are libraries of their own, opened on first use, so that a run
// that never needs them does not pay for loading them at start.
#include <string>

namespace engine::detail {

// The address of `entry` in the engine library `library` (say "libengine_window.so"), looked for
// beside libengine first, then wherever the dynamic loader looks. The library is opened once and
// stays loaded. Throws std::runtime_error naming the library and the loader's reason.
void* PluginEntry(const char* library, const char* entry);

}  // namespace engine::detail
