/*
 * Tests the downloader from the queueing of a request to its single final callback, including
 * retries, progress, refusals and destruction. Transfers over real HTTP run against a loopback
 * server whose routes fail in different ways. The queue, progress and lifetime tests use a
 * scripted network that gives preset readings, so they can be followed frame by frame. Requests
 * wait in a queue shared by the class, one is started per frame, and its URL stays in the
 * in-progress list until the callback has run.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/time/time.h"
#include "tests/game/monetisation/monetisation_fixture.h"
#include "tests/game/monetisation/scripted_net.h"
#include "tests/support/loopback_server.h"

namespace stash::testing {
namespace {

using Strings = std::vector<std::string>;
using game::RAZDownloader;

// Holds a connection without sending, until the client gives up or the server stops (at most 5 s).
void Stall(const LoopbackServer& server, httplib::Response& response) {
    // Promises 100 bytes and sends none. The wait also watches for the server stopping, so a
    // stalled handler does not hold up its shutdown; returning false then drops the connection.
    response.set_content_provider(100, "text/plain", [&server](size_t, size_t, httplib::DataSink&) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!server.stopping() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return false;
    });
}

TEST_F(MonetisationTest, DownloadsFromALoopbackServer) {
    LoopbackServer server;
    server.Serve("/ok", 200, "hello bytes");
    server.Serve("/missing", 404, "<html>not here</html>");
    server.Route("/flaky", [](const httplib::Request&, httplib::Response& r, int attempt) {
        // Attempts 1 and 2 get 500 and attempt 3 gets 200, so the download succeeds on its second
        // retry.
        r.status = attempt <= 2 ? 500 : 200;
        r.set_content(attempt <= 2 ? "busy" : "at last", "text/plain");
    });
    server.Serve("/broken", 500, "down");
    server.Route("/cut", [](const httplib::Request&, httplib::Response& r, int) {
        // The first call, at offset 0, writes 10 of the 100 promised bytes; the next one, at
        // offset 10, returns false and ends the transfer.
        r.set_content_provider(100, "text/plain", [](size_t offset, size_t, httplib::DataSink& sink) {
            if (offset == 0) sink.write("0123456789", 10);
            return offset == 0;  // then the connection is dropped, 90 bytes short
        });
    });
    server.Route("/stall",
                 [&server](const httplib::Request&, httplib::Response& r, int) { Stall(server, r); });
    server.Route("/to-file", [](const httplib::Request&, httplib::Response& r, int) {
        r.set_redirect("file:///etc/hostname");
    });
    // A redirect status without a Location header, so there is nowhere to go on to.
    server.Serve("/nowhere", 302, "");

    struct Case {
        const char* name;
        std::string url;
        const char* path;  // counted on the server; nullptr when nothing can answer
        int attempts;
        bool success;
        const char* errorFragment;  // in every error line and the final error
        const char* bytes;
    };
    // A request that keeps failing makes 4 attempts, the first and three retries. Fragments such
    // as "imeout" and "onnect" leave off the first letter so that either capitalisation matches.
    const Case cases[] = {
        {"200 with bytes", server.Url("/ok"), "/ok", 1, true, "", "hello bytes"},
        {"404 never succeeds", server.Url("/missing"), "/missing", 4, false, "HTTP error 404", nullptr},
        {"500 twice, then 200", server.Url("/flaky"), "/flaky", 3, true, "HTTP error 500", "at last"},
        {"500 always", server.Url("/broken"), "/broken", 4, false, "HTTP error 500", nullptr},
        {"a body cut mid-way", server.Url("/cut"), "/cut", 4, false, "partial", nullptr},
        {"a stall past the limit", server.Url("/stall"), "/stall", 4, false, "imeout", nullptr},
        {"a redirect to file:", server.Url("/to-file"), "/to-file", 4, false, "refused", nullptr},
        {"a redirect with no target", server.Url("/nowhere"), "/nowhere", 4, false, "HTTP status 302",
         nullptr},
        {"nothing listens", "http://127.0.0.1:" + std::to_string(LoopbackServer::ClosedPort()) + "/x",
         nullptr, 4, false, "onnect", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::LogCapture log;
        Outcome outcome;
        ASSERT_TRUE(downloader->Download(c.url, outcome.Success(), outcome.Error()));
        // Stops the row here if no callback came, since the checks below need a finished outcome.
        ASSERT_TRUE(RunUntil([&] { return outcome.ended(); })) << "the download ended";
        // The extra frames give a second callback the chance to show itself and let the
        // in-progress entry be removed.
        Tick(5);

        EXPECT_EQ(outcome.successes, c.success ? 1 : 0);
        EXPECT_EQ(outcome.errors, c.success ? 0 : 1) << "the callback comes once";
        if (c.path) {
            EXPECT_EQ(server.Hits(c.path), c.attempts);
        }
        EXPECT_FALSE(downloader->FileIsDownloading(c.url));
        if (c.success) {
            EXPECT_EQ(outcome.response.bytes, c.bytes);
            EXPECT_EQ(outcome.response.status, 200);
            EXPECT_TRUE(outcome.response.error.empty());
        } else {
            EXPECT_NE(outcome.response.error.find(c.errorFragment), std::string::npos)
                << outcome.response.error;
        }

        // The log holds a start line, one numbered line per retry and a closing line. Four failed
        // attempts give 3 + 2 = 5 lines; the flaky route, with 3 attempts, gives 2 + 2 = 4.
        const Strings lines = RoutineLines(log);
        const int retries = c.attempts - 1;
        ASSERT_EQ(lines.size(), static_cast<size_t>(retries + 2)) << ::testing::PrintToString(lines);
        EXPECT_EQ(lines.front(), "Download file : " + c.url);
        for (int k = 1; k <= retries; ++k) {
            const std::string& line = lines[static_cast<size_t>(k)];
            EXPECT_TRUE(line.starts_with(std::to_string(k) + " error: ")) << line;
            EXPECT_NE(line.find(c.errorFragment), std::string::npos) << line;
        }
        // The last failure gets no number: it is written as the final error, with the same text
        // that the callback received.
        EXPECT_EQ(lines.back(),
                  c.success ? "Download finished " + c.url : "Last error: " + outcome.response.error);
    }
}

// Checks the redirect rule on its own, without a transfer. Plain http may move to http or https,
// https may move only to https, and other schemes are refused. The capitalised row shows that the
// case of the scheme makes no difference.
TEST(NetRedirects, OnlyWebSchemesAndNeverDownToHttp) {
    struct Case {
        const char* from;
        const char* to;
        bool allowed;
    };
    const Case cases[] = {
        {"http://a/x", "http://b/y", true},   {"http://a/x", "https://b/y", true},
        {"https://a/x", "https://b/y", true}, {"https://a/x", "http://b/y", false},
        {"HTTPS://a/x", "http://b/y", false}, {"http://a/x", "file:///etc/passwd", false},
        {"https://a/x", "ftp://b/y", false},  {"http://a/x", "gopher://b", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::Net::RedirectAllowed(c.from, c.to), c.allowed) << c.from << " -> " << c.to;
}

TEST_F(MonetisationTest, ProgressIsReportedAndLoggedAboutEveryTenPercent) {
    ScriptedNet net;
    net.scripts["http://files/a.png"].readings = {0.05f, 0.08f, 0.12f, 0.5f, 1.0f};
    engine::LogCapture log;
    Outcome outcome;
    // The return value is a query that can be called later for the progress; it tests as false
    // when the request was refused.
    const auto progress = downloader->Download("http://files/a.png", outcome.Success(), outcome.Error());
    ASSERT_TRUE(progress);
    std::vector<float> seen;
    for (int i = 0; i < 20 && !outcome.ended(); ++i) {
        Tick();
        // Records a reading only when it differs from the last, because the value may stay the
        // same over several frames.
        if (seen.empty() || seen.back() != progress()) seen.push_back(progress());
    }
    EXPECT_EQ(outcome.successes, 1);
    EXPECT_EQ(seen, (std::vector<float>{0.05f, 0.08f, 0.12f, 0.5f, 1.0f}));
    Strings percents;
    // Only lines with a space after the word Downloader carry percentages; those with a dot there
    // are the routine lines and are left out.
    for (const auto& m : log.Messages(engine::LogLevel::Info))
        if (m.starts_with("[Downloader ") && !m.starts_with("[Downloader."))
            percents.push_back(m.substr(m.find(']') + 1));
    // 8% shares its ten with 5% and gets no line, while 12% reaches the next ten and does, though
    // it is only 7 points above the last one logged.
    EXPECT_EQ(percents, (Strings{" download progress 5%", " download progress 12%", " download progress 50%",
                                 " download progress 100%"}));
    downloader = nullptr;
    EXPECT_EQ(progress(), 1.0f) << "the query outlives the download";
}

TEST_F(MonetisationTest, QueueInProgressListAndPaddedUrls) {
    ScriptedNet net;
    // Ten equal readings keep this transfer busy for several frames, long enough to test the
    // refusal of a second request.
    net.scripts["http://files/slow"].readings = std::vector<float>(10, 0.1f);
    Outcome a, b, c, slow, again;
    downloader->Download("http://files/a", a.Success(), a.Error());
    downloader->Download("http://files/b", b.Success(), b.Error());
    downloader->Download("http://files/c", c.Success(), c.Error());
    // The queue is static, so it is read through the class and not through the downloader.
    EXPECT_EQ(RAZDownloader::pending().Count(), 3u);
    for (size_t frame = 1; frame <= 3; ++frame) {
        Tick();
        EXPECT_EQ(net.requested.size(), frame) << "one start per frame";
    }
    EXPECT_EQ(net.requested, (Strings{"http://files/a", "http://files/b", "http://files/c"}))
        << "in queue order";
    Tick(3);
    EXPECT_EQ(a.successes + b.successes + c.successes, 3);

    // Two calls in one frame both queue; once started, the URL is refused until its callback ran.
    const std::string padded = "  http://files/slow \t";
    // Neither call is refused, because a URL enters the in-progress list when it is started and
    // not when it is queued.
    EXPECT_TRUE(downloader->Download(padded, slow.Success(), slow.Error()));
    EXPECT_TRUE(downloader->Download(padded, again.Success(), again.Error()));
    Tick();
    EXPECT_EQ(net.requested.back(), "http://files/slow") << "fetched trimmed";
    // The list keeps the URL with its spaces, so FileIsDownloading and the refusal below are asked
    // with the same padded text.
    EXPECT_EQ(downloader->inProgress, (Strings{padded})) << "held as given";
    EXPECT_TRUE(downloader->FileIsDownloading(padded));
    EXPECT_FALSE(downloader->Download(padded, slow.Success(), slow.Error())) << "refused while in progress";
    // The first of the two padded requests has been started; the second is still waiting, and the
    // refused call added nothing.
    EXPECT_EQ(RAZDownloader::pending().Count(), 1u);
    ASSERT_TRUE(RunUntil([&] { return slow.ended() && again.ended(); }));
    Tick(2);
    EXPECT_TRUE(downloader->inProgress.empty()) << "each entry removed";
    EXPECT_TRUE(downloader->Download(padded, again.Success(), again.Error())) << "free after its callback";
}

TEST_F(MonetisationTest, AThrowingCallbackIsLoggedWithTheUrlAndTheEntryStillGoes) {
    ScriptedNet net;
    engine::LogCapture log;
    // The success callback throws and the error callback is null. The exception must stop at the
    // log and not skip the removal of the entry, or this URL would be refused from then on.
    downloader->Download(
        "http://files/t", [](const engine::WebResponse&) { throw std::runtime_error("receiver broke"); },
        nullptr);
    Tick(5);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "http://files/t"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "receiver broke"));
    EXPECT_TRUE(downloader->inProgress.empty());
    // Accepted again, this time with both callbacks null.
    EXPECT_TRUE(downloader->Download("http://files/t", nullptr, nullptr));
}

TEST_F(MonetisationTest, ADownloaderDestroyedMidDownloadCancelsAndCallsNothing) {
    ScriptedNet net;
    net.scripts["http://files/never"].never = true;
    Outcome outcome;
    const auto progress = downloader->Download("http://files/never", outcome.Success(), outcome.Error());
    Tick(3);
    ASSERT_EQ(net.requested.size(), 1u);
    // The destruction is followed by frames so that it can take effect before the cancelled
    // transfer and the cleared instance are checked.
    engine::Destroy(downloader->gameObject());
    Tick(3);
    // The counter is read through a pointer, so it shows that the transfer was let go and not
    // merely ignored.
    EXPECT_EQ(*net.released, 1) << "the transfer was cancelled";
    EXPECT_FALSE(outcome.ended());
    EXPECT_FALSE(RAZDownloader::instance);
    EXPECT_EQ(progress(), 0.5f) << "the query outlives its downloader";

    // The queue is the class's: a request left in it is served by the next downloader.
    Outcome later;
    // With no downloader left, Instance makes a new one, which takes the request from the shared
    // queue and is named "Downloader".
    RAZDownloader::Instance().Download("http://files/later", later.Success(), later.Error());
    Tick(5);
    EXPECT_EQ(later.successes, 1);
    EXPECT_EQ(RAZDownloader::instance->gameObject().name, "Downloader");
}

TEST_F(MonetisationTest, ASecondDownloaderRemovesItselfAndRetriesRunAtTimeScaleZero) {
    auto& second = Make("Second").AddComponent<RAZDownloader>();
    // The reference turns empty once its component is destroyed, which is how the test sees the
    // newcomer remove itself.
    engine::Ref<RAZDownloader> secondRef(second);
    Tick();
    EXPECT_FALSE(secondRef) << "only one downloader";
    EXPECT_EQ(&RAZDownloader::Instance(), downloader);

    ScriptedNet net;
    net.scripts["http://files/down"].error = "HTTP error 503";
    net.scripts["http://files/down"].status = 503;
    // Waits between retries must not depend on scaled time, or they would never end at scale zero.
    engine::Time::setTimeScale(0);
    Outcome outcome;
    downloader->Download("http://files/down", outcome.Success(), outcome.Error());
    // The limit of 400 frames makes a download that hangs fail the check below instead of looping
    // for ever.
    for (int i = 0; i < 400 && !outcome.ended(); ++i) Tick();
    EXPECT_EQ(outcome.errors, 1) << "a paused game still retries";
    EXPECT_EQ(net.attempts["http://files/down"], 4);
    EXPECT_EQ(outcome.response.status, 503);
}

}  // namespace
}  // namespace stash::testing
