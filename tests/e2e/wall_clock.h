#pragma once
// Waiting on answers that come from other threads (advert stand-ins, loopback servers) in
// wall-clock time: frames keep running, with a short sleep between them.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace stash {

// Runs `frame` until `done` holds or `seconds` of wall time have passed (a loaded machine).
template <class Frame, class Done>
::testing::AssertionResult TickUntilInWallTime(Frame&& frame, Done&& done, const std::string& what,
                                               double seconds = 20) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return ::testing::AssertionFailure() << "not " << what << " within " << seconds << " s";
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return ::testing::AssertionSuccess();
}

}  // namespace stash
