/*
 * Exercises the provider of home-made interstitials from image decoding to the opened store page.
 * A picture comes from a loopback server or from the Data directory, must decode before it counts,
 * and then makes an interstitial ready. Showing it hides the other root objects and overrides
 * sound and time scale; closing it puts them back and answers the caller. The tests share
 * process-wide audio, screen, time and URL state, so the fixture sets known values first and each
 * test compares against what it set or counted itself.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/platform/application.h"
#include "engine/platform/screen.h"
#include "engine/time/time.h"
#include "game/monetisation/ads_config.h"
#include "game/monetisation/own_ads_provider.h"
#include "tests/game/monetisation/monetisation_fixture.h"
#include "tests/support/loopback_server.h"
#include "tests/support/test_images.h"

namespace stash::testing {
namespace {

namespace fs = std::filesystem;
using Kind = game::AdsProvider::AdKind;
using game::OwnAdsProvider;

class OwnAdsTest : public MonetisationTest {
  public:
    void SetUp() override {
        MonetisationTest::SetUp();
        // Must come before a provider is initialised, because stored pictures are looked up under
        // this directory. The temporary directory is a fixture member, so each test starts with a
        // new one.
        engine::Paths::SetDataDir(data.path());
        // Portrait by default, so tests that don't change it work with imgVertical and
        // verticalImage.png.
        engine::Screen::SetResolution(1080, 1920);
        game::AdsConfig::Use({});
        // The opener does nothing, so no browser starts; openedURLs still records the address,
        // which is what the tests count.
        engine::Application::SetUrlOpener([](const std::string&) {});
    }
    void TearDown() override {
        game::AdsConfig::Use({});
        // Volume and pause are global and a show changes them, so they are put back for the next
        // test.
        engine::AudioListener::setVolume(1);
        engine::AudioListener::setPause(false);
        MonetisationTest::TearDown();
    }

    // The provider on a root with its canvas, scaler and two pictures; not yet initialised.
    OwnAdsProvider& MakeProvider(const std::string& url = "") {
        // The canvas and both pictures hang below the provider's root, so they stay available when
        // a show deactivates the other roots. Init is left to the caller, which lets a test change
        // fields such as updateImage beforehand.
        engine::GameObject& root = Make("OwnAdsProvider");
        engine::GameObject& canvas = Make("adCanvas");
        canvas.transform().SetParent(&root.transform());
        engine::GameObject& vertical = Make("imgVertical");
        vertical.transform().SetParent(&canvas.transform());
        engine::GameObject& horizontal = Make("imgHorizontal");
        horizontal.transform().SetParent(&canvas.transform());
        auto& p = root.AddComponent<OwnAdsProvider>();
        p.adCanvas = &canvas.AddComponent<engine::Canvas>();
        canvas.AddComponent<engine::CanvasScaler>();
        p.imgVertical = &vertical.AddComponent<engine::Image>();
        p.imgHorizontal = &horizontal.AddComponent<engine::Image>();
        // Both orientations get the same address, so the screen shape decides only which picture
        // and file name are used.
        p.verticalImageURL = url;
        p.horizontalImageURL = url;
        p.chance = 30;
        p.gameUrl = "https://store.example.com/stash";
        provider = &p;
        return p;
    }
    // A provider with a picture, as if downloaded.
    OwnAdsProvider& ReadyProvider() {
        auto& p = MakeProvider();
        p.Init();
        // The empty address starts no download, so the flag is set by hand. No sprite is assigned,
        // which is enough for the tests of readiness, showing and closing.
        p.imageLoaded = true;
        return p;
    }
    fs::path Stored(const char* name = "verticalImage.png") const { return data.path() / "Data" / name; }

    TempDir data;
    OwnAdsProvider* provider = nullptr;
};

// DecodeImage reports failure through its return value: an empty string means success, and other
// text names the cause. The table checks both accepted formats, damaged or foreign data, an
// oversized picture and empty input.
TEST_F(OwnAdsTest, DecodesPngAndJpegWithinTheLimitsOnly) {
    struct Case {
        const char* name;
        std::string bytes;
        int width;  // 0: refused
        const char* reason;
    };
    const std::string png = Png(30, 20);
    const Case cases[] = {
        {"PNG", png, 30, ""},
        {"JPEG", Jpeg(24, 40), 24, ""},
        {"HTML", "<html><body>moved</body></html>", 0, "neither a PNG nor a JPEG"},
        {"a cut PNG", png.substr(0, png.size() / 2), 0, "PNG"},
        {"a cut JPEG", Jpeg(64, 64).substr(0, 200), 0, "JPEG"},
        {"5000 x 10", Png(5000, 10), 0, "5000 x 10"},
        {"empty", "", 0, "no bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The 2 x 2 start size differs from the width in each accepted case, so a width of 2
        // afterwards proves that a refused picture left the texture alone.
        engine::Texture texture(2, 2);
        const std::string reason =
            texture.DecodeImage(std::span(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()),
                                OwnAdsProvider::kImageLimits);
        if (c.width) {
            EXPECT_EQ(reason, "");
            EXPECT_EQ(texture.width(), c.width);
            EXPECT_EQ(texture.format(), engine::TextureFormat::RGB24);
            // RGB24 stores no alpha, so a pixel reads back as fully opaque.
            EXPECT_EQ(texture.GetPixel(0, 0).a, 1.0f);
        } else {
            EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
            EXPECT_EQ(texture.width(), 2) << "untouched";
        }
    }
    // These are the PNG bytes accepted above, so only the tighter limits passed here can cause the
    // refusal.
    engine::Texture texture(2, 2);
    EXPECT_NE(
        texture.DecodeImage(std::span(reinterpret_cast<const uint8_t*>(png.data()), png.size()), {100, 4096}),
        "")
        << "the caller's byte limit";
}

// Each condition is switched off alone and then restored, so a failure points to that one
// condition. The final check shows that closing makes the same picture available again.
TEST_F(OwnAdsTest, ReadyOnlyForAnInterstitialWithChanceAndPictureWhileNotShowing) {
    auto& p = ReadyProvider();
    EXPECT_TRUE(p.IsAdReady(Kind::interstitial));
    for (Kind k : {Kind::banner, Kind::skipablevideo, Kind::unskipablevideo}) EXPECT_FALSE(p.IsAdReady(k));
    p.chance = 0;
    EXPECT_FALSE(p.IsAdReady(Kind::interstitial));
    p.chance = 30;
    p.imageLoaded = false;
    EXPECT_FALSE(p.IsAdReady(Kind::interstitial));
    p.imageLoaded = true;
    p.ShowAd(Kind::interstitial, {});
    EXPECT_FALSE(p.IsAdReady(Kind::interstitial)) << "while showing";
    p.Close();
    EXPECT_TRUE(p.IsAdReady(Kind::interstitial));
}

TEST_F(OwnAdsTest, SquareScreensAreVertical) {
    // Equal sides are the boundary between the orientations: 800 is not greater than 800, so the
    // screen doesn't count as wide.
    engine::Screen::SetResolution(800, 800);
    auto& p = MakeProvider();
    p.Init();
    EXPECT_EQ(p.orientation, game::ImageOrientation::vertical);
    EXPECT_EQ(p.activeImage.get(), p.imgVertical.get());
}

// Follows each response from the server to the provider's state, the stored file and the log. A
// 200 status alone is not enough: the HTML page, the cut PNG and the 5000 x 10 picture arrive
// complete but must leave neither a ready ad nor a file.
TEST_F(OwnAdsTest, DownloadsAreDecodedBeforeTheyCount) {
    LoopbackServer server;
    const std::string portrait = Png(120, 192);
    const std::string landscape = Jpeg(192, 108);
    std::string cut = Png(50, 50);
    cut.resize(cut.size() / 2);
    server.Serve("/portrait", 200, portrait);
    server.Serve("/landscape", 200, landscape);
    server.Serve("/html", 200, "<html>sign in first</html>");
    server.Serve("/cut", 200, cut);
    server.Serve("/huge", 200, Png(5000, 10));
    server.Serve("/missing", 404, "no");
    struct Case {
        const char* name;
        const char* path;
        int screenWidth, screenHeight;
        bool ready;
        float match;
    };
    const Case cases[] = {
        {"portrait PNG", "/portrait", 1080, 1920, true, 0},
        {"landscape JPEG", "/landscape", 1920, 1080, true, 1},
        {"HTML with 200", "/html", 1080, 1920, false, 0},
        {"a cut PNG", "/cut", 1080, 1920, false, 0},
        {"5000 x 10 pixels", "/huge", 1080, 1920, false, 0},
        {"404", "/missing", 1080, 1920, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A picture stored by the previous case could be used in place of this case's response, so
        // the directory is removed first.
        fs::remove_all(data.path() / "Data");
        // The orientation is taken from the screen, so the size must be set before Init.
        engine::Screen::SetResolution(c.screenWidth, c.screenHeight);
        engine::LogCapture log;
        // The address ends in an open query parameter because the provider appends the application
        // identifier and then the market. For /portrait the request target therefore ends its
        // query with the identifier followed by "&market=android".
        auto& p = MakeProvider(server.Url(c.path) + "?package=");
        p.Init();
        const bool wide = c.screenWidth > c.screenHeight;
        // Waits for either final message, since the failing cases would otherwise run until the
        // timeout.
        ASSERT_TRUE(RunUntil([&] {
            return log.Contains(engine::LogLevel::Info, "Image downloaded") ||
                   log.Contains(engine::LogLevel::Info, "[DownloadError]");
        }));
        EXPECT_EQ(p.IsAdReady(Kind::interstitial), c.ready);
        EXPECT_NE(server.LastTarget(c.path).find(engine::Application::identifier() + "&market=android"),
                  std::string::npos);
        // The stored name follows the orientation and not the format: the landscape JPEG is kept
        // as horizontalImage.png and must still decode from its content.
        const fs::path stored = Stored(wide ? "horizontalImage.png" : "verticalImage.png");
        EXPECT_EQ(fs::exists(stored), c.ready);
        if (c.ready) {
            engine::Image* image = p.activeImage.get();
            ASSERT_TRUE(image && image->sprite);
            EXPECT_EQ(image->sprite->pivot, engine::Vector2(0, 0));
            auto* scaler = p.adCanvas->gameObject().GetComponent<engine::CanvasScaler>();
            // The reference resolution turns with the screen, and the match value goes from 0 in
            // portrait to 1 in landscape.
            EXPECT_EQ(scaler->referenceResolution,
                      wide ? engine::Vector2(1920, 1080) : engine::Vector2(1080, 1920));
            EXPECT_EQ(scaler->matchWidthOrHeight, c.match);
        } else if (std::string(c.path) == "/missing") {
            EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "[OwnAdsProvider.DownloadError]"));
            EXPECT_TRUE(log.Contains(engine::LogLevel::Info, " failed:"));
        } else {
            EXPECT_TRUE(log.Contains(engine::LogLevel::Info, " not an image: "));
        }
        // Removed at once, so that this provider takes no part in the next case.
        engine::DestroyImmediate(p.gameObject());
    }
}

TEST_F(OwnAdsTest, AStoredPictureIsUsedWithoutARequestAndACorruptOneIsFetchedAfresh) {
    LoopbackServer server;
    server.Serve("/picture", 200, Png(108, 192));
    fs::create_directories(data.path() / "Data");
    // The temporary stream is closed at the end of the statement, so the whole picture is on disk
    // before Init reads it.
    std::ofstream(Stored(), std::ios::binary) << Png(10, 20);

    auto& p = MakeProvider(server.Url("/picture") + "?id=");
    // With updateImage off, a usable stored picture is enough and no request should be made.
    p.updateImage = false;
    p.Init();
    // A few frames give an unwanted request the chance to start before the hits are counted.
    Tick(5);
    EXPECT_TRUE(p.IsAdReady(Kind::interstitial));
    EXPECT_EQ(server.Hits("/picture"), 0);
    engine::DestroyImmediate(p.gameObject());

    // Truncation matters: without it, the remains of the old PNG would follow the six new bytes.
    std::ofstream(Stored(), std::ios::binary | std::ios::trunc) << "<html>";
    auto& again = MakeProvider(server.Url("/picture") + "?id=");
    again.updateImage = false;
    again.Init();
    // Init alone can't make the ad ready here, because the stored bytes don't decode and the
    // replacement still has to arrive over later frames.
    EXPECT_FALSE(again.IsAdReady(Kind::interstitial));
    ASSERT_TRUE(RunUntil([&] { return again.IsAdReady(Kind::interstitial); }));
    EXPECT_EQ(server.Hits("/picture"), 1);
    // The served picture is 108 x 192 and the first stored one 10 x 20, so the matching size shows
    // that the corrupt file was replaced.
    EXPECT_EQ(fs::file_size(Stored()), Png(108, 192).size());
}

TEST_F(OwnAdsTest, EmptyOrNonHttpAddressesStartNoDownload) {
    for (const std::string url : {"", "file:///etc/passwd?x=", "ftp://example.com/a?x="}) {
        SCOPED_TRACE(url);
        auto& p = MakeProvider(url);
        p.Init();
        Tick(3);
        // A refused address doesn't stop initialisation; it only leaves the provider without a
        // picture.
        EXPECT_TRUE(p.initialized);
        EXPECT_FALSE(p.IsAdReady(Kind::interstitial));
        // Checks both places a download could be, running or still waiting in the queue.
        EXPECT_TRUE(game::RAZDownloader::instance->inProgress.empty());
        EXPECT_EQ(game::RAZDownloader::pending().Count(), 0u);
        engine::DestroyImmediate(p.gameObject());
    }
}

// The name is joined to a directory path, so empty names, parent references and both kinds of
// separator must be refused. The same download is used throughout, so the name alone decides the
// result.
TEST_F(OwnAdsTest, StoreImageRefusesNamesThatAreNotPlainFiles) {
    auto& p = MakeProvider();
    engine::WebResponse download;
    download.bytes = "bytes";
    for (const char* name : {"", "..", "../escape.png", "a/b.png", "a\\b.png"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(p.StoreImage(download, name));
    }
    EXPECT_FALSE(fs::exists(data.path() / "escape.png"));
    // The content is plain text, yet it is stored: StoreImage judges the name, and decoding has to
    // happen elsewhere.
    EXPECT_TRUE(p.StoreImage(download, "verticalImage.png"));
    EXPECT_TRUE(fs::exists(Stored()));
}

// Covers a whole show: what it hides, what it leaves running, and that repeated closes and taps
// have no further effect. The objects are made before ShowAd because only roots that the show
// itself deactivated may be reactivated later.
TEST_F(OwnAdsTest, AShowFreezesEveryOtherRootAndACloseRestoresThemOnce) {
    engine::GameObject& a = Make("A");
    engine::GameObject& b = Make("B");
    engine::GameObject& off = Make("Off");
    off.SetActive(false);
    auto& p = ReadyProvider();
    // These values differ from the 1, false and 1 that a show applies, so the override and the
    // later restore can both be seen.
    engine::AudioListener::setVolume(0.3f);
    engine::AudioListener::setPause(true);
    engine::Time::setTimeScale(0);
    const size_t opened = engine::Application::openedURLs().size();
    std::vector<bool> answers;
    p.ShowAd(Kind::interstitial, [&](bool v) { answers.push_back(v); });

    ASSERT_TRUE(p.showing);
    EXPECT_FALSE(a.activeSelf());
    EXPECT_FALSE(b.activeSelf());
    EXPECT_FALSE(logger->gameObject().activeSelf());
    EXPECT_TRUE(downloader->gameObject().activeSelf()) << "the downloader keeps running";
    EXPECT_TRUE(p.gameObject().activeSelf());
    EXPECT_TRUE(p.adCanvas->gameObject().activeSelf());
    EXPECT_TRUE(p.imgVertical->gameObject().activeSelf());
    EXPECT_EQ(engine::AudioListener::volume(), 1.0f);
    EXPECT_FALSE(engine::AudioListener::pause());
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);

    std::vector<bool> second;
    // The refusal goes to the second caller's own callback, and the first caller's answer stays
    // pending until Close.
    p.ShowAd(Kind::interstitial, [&](bool v) { second.push_back(v); });
    EXPECT_EQ(second, std::vector<bool>{false}) << "a second show is refused at once";

    // Made and deactivated during the show, this object would expose a close that activates all
    // roots and not just the ones hidden earlier.
    engine::GameObject& made = Make("MadeMeanwhile");
    made.SetActive(false);
    p.Close();
    // The second Close and the GoToUrl after it find no show in progress, so the saved values
    // aren't applied again and the callback isn't repeated.
    p.Close();
    p.GoToUrl();
    EXPECT_TRUE(a.activeSelf());
    EXPECT_TRUE(b.activeSelf());
    EXPECT_TRUE(logger->gameObject().activeSelf());
    EXPECT_FALSE(off.activeSelf()) << "inactive before, inactive after";
    EXPECT_FALSE(made.activeSelf()) << "made during the show: untouched";
    EXPECT_FALSE(p.adCanvas->gameObject().activeSelf());
    EXPECT_EQ(engine::AudioListener::volume(), 0.3f);
    EXPECT_TRUE(engine::AudioListener::pause());
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_EQ(answers, std::vector<bool>{true}) << "one show, one answer";
    Tick(10);
    EXPECT_EQ(engine::Application::openedURLs().size(), opened) << "a tap after the close opens nothing";
}

// An exception while roots are being hidden must not escape ShowAd. It is logged, and the hidden
// roots, time scale, volume and canvas return to their earlier state.
TEST_F(OwnAdsTest, APauseThatFailsHalfWayPutsEverythingBack) {
    engine::GameObject& a = Make("A");
    engine::GameObject& trap = Make("Trap");
    auto& p = ReadyProvider();
    // The hook runs for a root before it is hidden, so throwing at Trap interrupts the pause while
    // Trap is still active.
    p.beforeHidingRoot = [&](engine::GameObject& root) {
        if (&root == &trap) throw std::runtime_error("tripped");
    };
    engine::Time::setTimeScale(0.5f);
    engine::AudioListener::setVolume(0.4f);
    engine::LogCapture log;
    std::vector<bool> answers;
    p.ShowAd(Kind::interstitial, [&](bool v) { answers.push_back(v); });
    EXPECT_FALSE(p.showing);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Exception tripped"));
    EXPECT_TRUE(a.activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 0.5f);
    EXPECT_EQ(engine::AudioListener::volume(), 0.4f);
    EXPECT_FALSE(p.adCanvas->gameObject().activeSelf());
    // The show didn't take place, so the callback receives neither true nor false.
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(trap.activeSelf());
}

TEST_F(OwnAdsTest, OnlyHttpsStorePagesOpenAndOnlyOnceGameTimeRuns) {
    struct Case {
        std::string url;
        bool opened;
    };
    // The refused addresses include other schemes, a missing scheme, an empty host and a space
    // inside the address.
    const Case cases[] = {
        {"https://store.example.com/app?id=1", true},
        {"http://store.example.com/app", false},
        {"intent://details?id=1#Intent;end", false},
        {"file:///etc/passwd", false},
        {"store.example.com/app", false},
        {"", false},
        {"https:///nohost", false},
        {"https://store.example.com/a b", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // The list of opened addresses grows across the cases, so each one compares with its own
        // starting count.
        const size_t before = engine::Application::openedURLs().size();
        auto& p = ReadyProvider();
        p.gameUrl = c.url;
        // The show raises the scale to 1, and the close inside GoToUrl restores this 0. The delay
        // before opening counts game time, so it can't advance until the scale is raised below.
        engine::Time::setTimeScale(0);
        std::vector<bool> answers;
        p.ShowAd(Kind::interstitial, [&](bool v) { answers.push_back(v); });
        p.GoToUrl();
        // The answer arrives within GoToUrl itself, before the page opens and even when the
        // address will be refused.
        EXPECT_EQ(answers, std::vector<bool>{true}) << "the close still reports true";
        Tick(20);
        EXPECT_EQ(engine::Application::openedURLs().size(), before) << "no game time has passed";
        engine::Time::setTimeScale(1);
        // Three ticks must stay below 0.1 s and eight in all must reach it, so a tick has to last
        // roughly between 12.5 and 33 ms.
        Tick(3);
        EXPECT_EQ(engine::Application::openedURLs().size(), before) << "not before 0.1 s";
        Tick(5);
        EXPECT_EQ(engine::Application::openedURLs().size(), before + (c.opened ? 1u : 0u));
        engine::DestroyImmediate(p.gameObject());
    }
}

}  // namespace
}  // namespace stash::testing
