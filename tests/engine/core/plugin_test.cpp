// The engine's libraries opened on first use: found beside libengine, and a clear error naming
// what is missing.
#include "engine/core/plugin.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using engine::detail::PluginEntry;

std::string ErrorOf(const char* library, const char* entry) {
    try {
        PluginEntry(library, entry);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

TEST(PluginTest, TheEngineLibrariesAreFoundBesideLibengine) {
    EXPECT_NE(PluginEntry("libengine_window.so", "stash_open_window_host"), nullptr);
    EXPECT_NE(PluginEntry("libengine_net.so", "stash_open_web_request"), nullptr);
    // Opened once: asked again, the same entry.
    EXPECT_EQ(PluginEntry("libengine_net.so", "stash_open_web_request"),
              PluginEntry("libengine_net.so", "stash_open_web_request"));
}

TEST(PluginTest, AMissingLibraryOrEntryIsAnErrorNamingIt) {
    const std::string library = ErrorOf("libengine_nothing.so", "stash_open");
    EXPECT_NE(library.find("libengine_nothing.so could not be loaded"), std::string::npos) << library;
    const std::string entry = ErrorOf("libengine_net.so", "stash_no_such_entry");
    EXPECT_NE(entry.find("libengine_net.so has no stash_no_such_entry"), std::string::npos) << entry;
}

}  // namespace
