#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/log.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Engine lines still reach LogCapture; the console stays quiet unless asked for.
    if (std::getenv("STASH_TEST_LOG") == nullptr) engine::Log::SetConsoleEnabled(false);
    return RUN_ALL_TESTS();
}
