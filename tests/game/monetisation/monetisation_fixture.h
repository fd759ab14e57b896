/*
 * Prepares a world in which downloads can run to completion and be observed. The download queue,
 * the network settings and the time scale outlive a single test, so they are reset around it.
 * RunUntil alternates frame ticks with short sleeps until a condition holds, while Outcome
 * supplies the two callbacks and keeps what they received.
 */
#pragma once
// A world with the downloader and its logger, and helpers to run downloads to their end.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/net/web_request.h"
#include "game/monetisation/raz_downloader.h"
#include "game/monetisation/raz_logger.h"
#include "tests/support/world_fixture.h"

namespace stash::testing {

class MonetisationTest : public WorldTest {
  public:
    void SetUp() override {
        WorldTest::SetUp();
        // The queue is static, so leftovers are dropped before a downloader exists that could pick
        // them up.
        game::RAZDownloader::pending().Clear();
        engine::Net::settings() = engine::NetSettings{};
        // One second lets a stalled transfer fail well inside the 20 s that RunUntil allows.
        engine::Net::settings().stallTimeoutSeconds = 1;
        logger = &Make("RAZLogger").AddComponent<game::RAZLogger>();
        downloader = &Make("Downloader").AddComponent<game::RAZDownloader>();
    }
    void TearDown() override {
        game::RAZDownloader::pending().Clear();
        engine::Net::settings() = engine::NetSettings{};
        engine::Time::setTimeScale(1);
        WorldTest::TearDown();
    }

    // Ticks (letting real transfers progress) until `done`, at most 20 s of wall time.
    template <class F>
    bool RunUntil(F&& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The frame count is a second bound: 20000 sleeps of at least 0.5 ms take 10 s or more.
        for (int frame = 0; frame < 20000; ++frame) {
            if (done()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            Tick();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        // The last tick may have met the condition, so it is checked once more.
        return done();
    }

    // The routine's own lines ("[Downloader.DownloadCoroutine] ..."), without the prefix.
    static std::vector<std::string> RoutineLines(const engine::LogCapture& log) {
        static const std::string prefix = "[Downloader.DownloadCoroutine] ";
        std::vector<std::string> lines;
        for (const auto& m : log.Messages(engine::LogLevel::Info))
            if (m.starts_with(prefix)) lines.push_back(m.substr(prefix.size()));
        return lines;
    }

    game::RAZLogger* logger = nullptr;
    game::RAZDownloader* downloader = nullptr;
};

// What the callbacks of one download saw.
struct Outcome {
    int successes = 0;
    int errors = 0;
    engine::WebResponse response;
    game::RAZDownloader::Callback Success() {
        // The lambda captures this, so the Outcome must stay in place until the download has
        // ended.
        return [this](const engine::WebResponse& r) {
            ++successes;
            response = r;
        };
    }
    game::RAZDownloader::Callback Error() {
        return [this](const engine::WebResponse& r) {
            ++errors;
            response = r;
        };
    }
    bool ended() const { return successes + errors > 0; }
};

}  // namespace stash::testing
