#include "engine/core/plugin.h"

#include <dlfcn.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>

namespace engine::detail {

void* PluginEntry(const char* library, const char* entry) {
    static std::mutex mutex;
    static std::map<std::string, void*> opened;
    std::lock_guard lock(mutex);
    void*& handle = opened[library];
    if (!handle) {
        // The build and install layouts both keep the engine's libraries together.
        Dl_info self{};
        if (dladdr(reinterpret_cast<void*>(&PluginEntry), &self) && self.dli_fname) {
            const auto beside = std::filesystem::path(self.dli_fname).parent_path() / library;
            handle = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
        }
        if (!handle) handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = dlerror();
            throw std::runtime_error(std::string(library) +
                                     " could not be loaded: " + (why ? why : "not found"));
        }
    }
    // Never closed: its code may still run from exit handlers.
    void* address = dlsym(handle, entry);
    if (!address) throw std::runtime_error(std::string(library) + " has no " + entry);
    return address;
}

}  // namespace engine::detail
