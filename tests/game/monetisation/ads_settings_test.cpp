/*
 * Tests how ad settings are fetched, parsed, applied and stored. An address is checked and passed
 * to the downloader; the reply is parsed into entries, which fill the values, the flag lists and
 * the saved preferences, and then the component reports ready. The tests enter this path at
 * different points, from typed reads of hand-set values to whole downloads from a loopback server.
 * They share a temporary data folder and a process-wide config, which the fixture resets around
 * each test.
 */
#include "game/monetisation/ads_settings.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <locale>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "engine/core/files.h"
#include "engine/platform/application.h"
#include "engine/prefs/player_prefs.h"
#include "game/core/prefs_keys.h"
#include "game/monetisation/ads_config.h"
#include "tests/game/monetisation/monetisation_fixture.h"
#include "tests/support/loopback_server.h"

namespace stash::testing {
namespace {

namespace fs = std::filesystem;
using game::AdsSettings;
using Values = std::map<std::string, std::string, std::less<>>;
using Flags = std::vector<bool>;

// Binary mode keeps line endings untouched, which the byte-for-byte comparisons need. A file that
// cannot be opened reads as an empty string.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Points the engine's data folder and the preferences at a temporary folder, so the stored
// settings file can be planted, compared and removed freely.
class AdsSettingsTest : public MonetisationTest {
  public:
    void SetUp() override {
        MonetisationTest::SetUp();
        engine::Paths::SetDataDir(data.path());
        engine::PlayerPrefs::Open(data.path() / "prefs.json");
        // The config is static and would carry over from one test to the next. An address left in
        // it would replace the one a test passes to Settings.
        game::AdsConfig::Use({});
    }
    void TearDown() override {
        game::AdsConfig::Use({});
        MonetisationTest::TearDown();
    }
    // The object is inactive while the component is added and its fields are filled, so start-up
    // on activation already sees the address and the lists. Two shown ads and one hidden top
    // banner are the starting flags that the tables below build on.
    AdsSettings& Settings(const std::string& url = "") {
        auto& o = Make("AdsController");
        o.SetActive(false);
        auto& s = o.AddComponent<AdsSettings>();
        s.adsSettingsURL = url;
        s.showAds = {true, true};
        s.showTopBanner = {false};
        o.SetActive(true);
        return s;
    }
    // Has to match the place where the component keeps its copy, since the tests both plant a file
    // here and read back what was written.
    fs::path StoredFile() const { return data.path() / "Files" / "AdsSettings.xml"; }
    // The stream is a temporary and closes at the end of its statement, so the whole file is on
    // disk when this returns.
    void Store(const std::string& bytes) {
        fs::create_directories(StoredFile().parent_path());
        std::ofstream(StoredFile(), std::ios::binary) << bytes;
    }
    // The argument goes in unescaped, so callers can pass child elements, comments and other
    // markup as well as text.
    static std::string Doc(const std::string& meta) {
        return "<?xml version=\"1.0\"?><root><META>" + meta + "</META></root>";
    }
    TempDir data;
};

// The C library keeps a small allocation for each locale loaded from LOCPATH for good; the leak
// checker is told not to count it.
struct LeakCheckPause {
#if defined(__SANITIZE_ADDRESS__)
    // The pair brackets a scope, so allocations made inside it are not reported and the early
    // returns of the locale set-up still turn the checker back on. In other builds the struct is
    // empty.
    LeakCheckPause() {
        __lsan_disable();
    }
    ~LeakCheckPause() {
        __lsan_enable();
    }
#endif
};

// Builds a comma-decimal locale in a temporary folder, so the test does not depend on the machine's.
class CommaLocale {
  public:
    // Any step that fails returns early with active_ still false, and the test asserts on active()
    // instead of running under the wrong locale.
    CommaLocale() {
        const std::string command =
            "localedef -i de_DE -f UTF-8 '" + (dir_.path() / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
        // A nonzero exit status is tolerated as long as the compiled locale exists; set-up gives
        // up when the output is missing too.
        if (std::system(command.c_str()) != 0 && !fs::exists(dir_.path() / "de_DE.UTF-8")) return;
        ::setenv("LOCPATH", dir_.path().c_str(), 1);
        [[maybe_unused]] LeakCheckPause pause;
        // setlocale switches the C functions and std::locale::global the C++ streams. Number
        // parsing could go through either, so both have to use the comma.
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) return;
        try {
            std::locale::global(std::locale("de_DE.UTF-8"));
        } catch (const std::exception&) {
            return;
        }
        char buffer[16];
        // Proves that the locale has taken effect: one decimal of 0.5 must print as "0,5".
        std::snprintf(buffer, sizeof buffer, "%.1f", 0.5);
        active_ = std::string(buffer) == "0,5";
    }
    // Puts the classic locale back before dir_ is destroyed, as members go after the destructor
    // body, so the locale files are still there during the switch.
    ~CommaLocale() {
        [[maybe_unused]] LeakCheckPause pause;
        std::locale::global(std::locale::classic());
        std::setlocale(LC_ALL, "C");
        ::unsetenv("LOCPATH");
    }
    bool active() const { return active_; }

  private:
    TempDir dir_;
    bool active_ = false;
};

TEST_F(AdsSettingsTest, GetValueReadsNumbersTheSameUnderAnyLocale) {
    // Lives to the end of the test and restores the locale even when an assertion returns early.
    CommaLocale locale;
    ASSERT_TRUE(locale.active()) << "the comma-decimal locale is in effect for C and C++";
    AdsSettings& s = Settings();
    // The edges are chosen by type: 2147483648 is one more than an int holds, -2147483648 is the
    // smallest int, and 1e39 is beyond a float, whose largest value is about 3.4e38.
    s.values = {{"b1", "1"},           {"b2", "2"},         {"bm", "-1"},   {"bt", "true"},
                {"i1", " 7"},          {"i2", "7x"},        {"i3", "+7"},   {"i4", "2147483648"},
                {"i5", "-2147483648"}, {"f1", "0.5"},       {"f2", "1e3"},  {"f3", "inf"},
                {"f4", "0,5"},         {"f5", " -2.5E-1 "}, {"f6", "1e39"}, {"t", ""}};
    // A flag is read as a number: 1 is true, while 2 and -1 are false even with a default of true.
    // The word "true" is no number, so the default decides.
    EXPECT_TRUE(s.GetValue("b1", false));
    EXPECT_FALSE(s.GetValue("b2", true)) << "only 1 is true";
    EXPECT_FALSE(s.GetValue("bm", true));
    EXPECT_TRUE(s.GetValue("bt", true)) << "a word falls back to the default";
    EXPECT_FALSE(s.GetValue("bt", false));
    // A leading space or plus sign is accepted, but the whole text has to be a number: "7x" gives
    // the default and not 7.
    EXPECT_EQ(s.GetValue("i1", 0), 7);
    EXPECT_EQ(s.GetValue("i2", 3), 3);
    EXPECT_EQ(s.GetValue("i3", 0), 7);
    EXPECT_EQ(s.GetValue("i4", 3), 3) << "out of range";
    // Written as a subtraction because 2147483648 does not fit an int literal.
    EXPECT_EQ(s.GetValue("i5", 3), -2147483647 - 1);
    EXPECT_FLOAT_EQ(s.GetValue("f1", 9.0f), 0.5f);
    EXPECT_FLOAT_EQ(s.GetValue("f2", 9.0f), 1000.0f);
    EXPECT_FLOAT_EQ(s.GetValue("f3", 9.0f), 9.0f);
    EXPECT_FLOAT_EQ(s.GetValue("f4", 9.0f), 9.0f) << "the locale's comma is no decimal point here";
    EXPECT_FLOAT_EQ(s.GetValue("f5", 9.0f), -0.25f);
    EXPECT_FLOAT_EQ(s.GetValue("f6", 9.0f), 9.0f) << "out of range";
    EXPECT_EQ(s.GetValue("t", "default"), "") << "a text is returned unchanged, also when empty";
    EXPECT_EQ(s.GetValue("absent", "default"), "default");
    EXPECT_EQ(s.GetValue("absent", 5), 5);
    // The stored " 7" would convert, yet a double is not among the supported types, so the 2.0
    // passed in comes back.
    EXPECT_EQ(s.GetValue("i1", 2.0), 2.0) << "another type gives the default";
}

TEST_F(AdsSettingsTest, ApplyingDocuments) {
    struct Case {
        const char* name;
        std::string document;
        Values values;
        Flags showAds;        // starting from {true, true}
        Flags showTopBanner;  // starting from {false}
        const char* warning;  // fragment of the warning when malformed
    };
    // A list is split at its commas and trimmed into numbered keys: " 1, 0 ,1" gives SHOWADS0 to
    // SHOWADS2 and grows the flags from two to three. A shorter list changes the leading flags and
    // leaves the others. An entry such as "x" is kept as text and counts as false.
    const Case cases[] = {
        {"META nested and repeated, other elements ignored",
         "<r><a><META><NETBANNERID>x</NETBANNERID></META></a><other><GAMEURL>no</GAMEURL></other>"
         "<META><ns:SMARTBANNER xmlns:ns=\"u\">1</ns:SMARTBANNER></META></r>",
         {{"NETBANNERID", "x"}, {"SMARTBANNER", "1"}},
         {true, true},
         {false},
         nullptr},
        {"empty texts add nothing; inner text is all descendant text",
         Doc("<A></A><B> </B><C><D>1</D>2</C>"),
         {{"C", "12"}},
         {true, true},
         {false},
         nullptr},
        {"only element children count",
         Doc("loose text<!-- note --><?pi x?><K>v</K>"),
         {{"K", "v"}},
         {true, true},
         {false},
         nullptr},
        {"malformed text", "<r><META><K>v</K></META>", {}, {true, true}, {false}, "offset"},
        {"a repeated key", Doc("<K>v</K><K>w</K>"), {}, {true, true}, {false}, "\"K\" occurs twice"},
        {"a document type is refused",
         "<!DOCTYPE r [<!ENTITY e \"x\">]><r><META><K>&e;</K></META></r>",
         {},
         {true, true},
         {false},
         "document type"},
        {"SHOWADS spaced",
         Doc("<SHOWADS> 1, 0 ,1</SHOWADS>"),
         {{"SHOWADS0", "1"}, {"SHOWADS1", "0"}, {"SHOWADS2", "1"}},
         {true, false, true},
         {false},
         nullptr},
        {"a shorter list leaves the rest",
         Doc("<SHOWADS>0</SHOWADS><SHOWTOPBANNER>1,1,x</SHOWTOPBANNER>"),
         {{"SHOWADS0", "0"}, {"SHOWTOPBANNER0", "1"}, {"SHOWTOPBANNER1", "1"}, {"SHOWTOPBANNER2", "x"}},
         {false, true},
         {true, true, false},
         nullptr},
        {"remote values copied over computed ones",
         Doc("<SHOWADS>0</SHOWADS><SHOWADS0>7</SHOWADS0>"),
         {{"SHOWADS0", "7"}},
         {false, true},
         {false},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world->UnloadAll();
        // With the preferences wiped, reading -1 further down means that a key was not written for
        // this case.
        engine::PlayerPrefs::DeleteAll();
        AdsSettings& s = Settings();
        // The stale entry must be gone afterwards, which shows that applying replaces the map and
        // does not merge into it.
        s.values = {{"stale", "1"}};
        engine::LogCapture log;
        AdsSettings::Document document = AdsSettings::ReadDocument(c.document);
        EXPECT_EQ(document.problem.has_value(), c.warning != nullptr);
        if (c.warning) {
            EXPECT_NE(document.problem.value_or("").find(c.warning), std::string::npos) << *document.problem;
        }
        // A malformed document is applied too. Its entries are empty, so the values are cleared,
        // the flags keep their starting state and the component still becomes ready.
        s.ApplySettings(document.entries);
        EXPECT_EQ(s.values, c.values);
        EXPECT_EQ(s.showAds, c.showAds);
        EXPECT_EQ(s.showTopBanner, c.showTopBanner);
        EXPECT_TRUE(s.ready());
        // Every flag is saved under its index, including those the document did not mention: after
        // a malformed document both ad flags are stored as 1.
        for (size_t i = 0; i < c.showAds.size(); ++i)
            EXPECT_EQ(engine::PlayerPrefs::GetInt(game::PrefsKeys::AdsShowAds(static_cast<int>(i)), -1),
                      c.showAds[i] ? 1 : 0);
        for (size_t i = 0; i < c.showTopBanner.size(); ++i)
            EXPECT_EQ(engine::PlayerPrefs::GetInt(game::PrefsKeys::AdsShowTopBanner(static_cast<int>(i)), -1),
                      c.showTopBanner[i] ? 1 : 0);
        EXPECT_EQ(engine::PlayerPrefs::GetInt(game::PrefsKeys::AdsControllerFirstLaunch, -1), 0);
    }
}

TEST_F(AdsSettingsTest, ShouldShowPastTheListsAndWithTheMasterSwitchOff) {
    AdsSettings& s = Settings();
    // An index past the end of a list counts as shown: with two entries, 5 gives true. The stored
    // flags follow the same rule, as a key that was not written reads true.
    s.showAds = {false, true};
    s.showTopBanner = {false};
    EXPECT_FALSE(s.ShouldShowInterstitial(0));
    EXPECT_TRUE(s.ShouldShowInterstitial(1));
    EXPECT_TRUE(s.ShouldShowInterstitial(5)) << "past the list";
    EXPECT_FALSE(s.ShouldShowTopBanner(0));
    EXPECT_TRUE(s.ShouldShowTopBanner(1));
    s.showAdsOnLoad = false;
    for (int i : {0, 1, 5}) EXPECT_FALSE(s.ShouldShowInterstitial(i));
    EXPECT_TRUE(s.ShouldShowTopBanner(1)) << "the switch is for interstitials only";
    AdsSettings::SetStoredFlag("flag", false);
    EXPECT_FALSE(AdsSettings::GetStoredFlag("flag"));
    EXPECT_TRUE(AdsSettings::GetStoredFlag("never written"));
}

TEST_F(AdsSettingsTest, ImageVersionAgainstTheStoredCopy) {
    struct Case {
        const char* name;
        const char* stored;  // nullptr: no stored file
        const char* published;
        int cached;
        const char* updateImage;
        bool warning;
    };
    // The image is updated when the cached version is lower than the published one. A missing or
    // corrupt file counts as -1 and unreadable version text as 0. So "x" against 4 compares 0 with
    // 4 and gives "1", while 0 against "new" compares 0 with 0 and gives "0".
    const Case cases[] = {
        {"no stored file", nullptr, "0", -1, "1", false},
        {"an equal stored version", "4", "4", 4, "0", false},
        {"a lower stored version", "3", "4", 3, "1", false},
        {"an unparsable stored version", "x", "4", 0, "1", false},
        {"an unparsable published version", "0", "new", 0, "0", false},
        {"a corrupt stored file", "<broken", "2", -1, "1", true},
    };
    LoopbackServer server;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world->UnloadAll();
        fs::remove_all(data.path() / "Files");
        if (c.stored)
            Store(std::string(c.stored) == "<broken"
                      ? "<broken"
                      : Doc("<IMAGEVER>" + std::string(c.stored) + "</IMAGEVER>"));
        const std::string published = Doc("<IMAGEVER>" + std::string(c.published) + "</IMAGEVER>");
        AdsSettings& s = Settings();
        engine::LogCapture log;
        // The reply is built by hand and passed straight to the handler, so the version logic runs
        // without a request.
        engine::WebResponse response;
        response.url = "https://studio.example/ads?id=x";
        response.status = 200;
        response.bytes = published;
        s.OnSettingsDownloaded(response);
        // Still the version of the old copy, although the file has been replaced by now: the
        // stored version has to be read before the new document is written over it.
        EXPECT_EQ(s.cachedImageVersion, c.cached);
        EXPECT_EQ(s.GetValue("UPDATEIMAGE", "absent"), c.updateImage);
        EXPECT_EQ(s.GetValue("IMAGEVER", "absent"), c.published) << "IMAGEVER itself is kept";
        EXPECT_EQ(log.Contains(engine::LogLevel::Warning, "Files/AdsSettings.xml"), c.warning);
        EXPECT_EQ(ReadFile(StoredFile()), published) << "the new document is stored";
        EXPECT_TRUE(s.ready());
    }
}

TEST_F(AdsSettingsTest, LoadsFromTheLoopbackServerAndKeepsTheStoredCopyOnFailure) {
    LoopbackServer server;
    const std::string good =
        Doc("<IMAGEVER>2</IMAGEVER><SHOWADS>0,1</SHOWADS><GAMEURL>https://x.example</GAMEURL>");
    const std::string old = Doc("<IMAGEVER>1</IMAGEVER>");
    server.Serve("/good", 200, good);
    server.Serve("/down", 500, "down");
    server.Serve("/bad", 200, "<r><META><K>1</K><K>2</K></META></r>");
    server.Serve("/cut", 200, "<r><META><K>1</K>");
    // Serves the same bytes as /good under a path of its own, so that its hits are counted
    // separately.
    server.Serve("/store-fails", 200, good);

    struct Case {
        const char* name;
        const char* path;
        bool stored;  // the served bytes replace the old copy
        int hits;
        const char* warning;
        const char* error;
        bool blockWrite;
    };
    // The hit counts show what is retried: a 500 is asked for four times in all, whereas a
    // malformed document that arrived with status 200 is not fetched again.
    const Case cases[] = {
        {"success stores the bytes exactly", "/good", true, 1, nullptr, nullptr, false},
        {"four 500s apply an empty document", "/down", false, 4, nullptr, nullptr, false},
        {"a malformed download (a repeated key)", "/bad", false, 1, "\"K\" occurs twice", nullptr, false},
        {"a malformed download (cut short)", "/cut", false, 1, "offset", nullptr, false},
        {"a failed write keeps the old copy", "/store-fails", false, 1, nullptr, "Files/AdsSettings.xml",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world->UnloadAll();
        // The queue of pending downloads is static and outlives the unloaded scene, so it is
        // emptied by hand before a new downloader takes over.
        game::RAZDownloader::pending().Clear();
        downloader = &Make("Downloader").AddComponent<game::RAZDownloader>();
        fs::remove_all(data.path() / "Files");
        Store(old);
        // A folder where the writer stages its file makes the atomic replace fail.
        if (c.blockWrite) fs::create_directories(engine::TemporaryPath(StoredFile()) / "blocker");

        engine::LogCapture log;
        // The address ends in "?id=" because the component appends the application identifier and
        // the market to it, as the target check below spells out.
        AdsSettings& s = Settings(server.Url(c.path) + "?id=");
        EXPECT_FALSE(s.ready()) << "held back while the load runs";
        ASSERT_TRUE(RunUntil([&] { return s.ready(); }));
        EXPECT_EQ(server.Hits(c.path), c.hits);
        EXPECT_EQ(server.LastTarget(c.path),
                  std::string(c.path) + "?id=" + engine::Application::identifier() + "&market=android");
        EXPECT_FALSE(s.DownloadProgress);
        EXPECT_EQ(ReadFile(StoredFile()), c.stored ? good : old) << "byte for byte";
        if (c.stored) {
            EXPECT_EQ(s.GetValue("GAMEURL", ""), "https://x.example");
            EXPECT_EQ(s.showAds, (Flags{false, true}));
            // The planted copy has version 1 and the served one version 2, so the image is due for
            // an update.
            EXPECT_EQ(s.GetValue("UPDATEIMAGE", ""), "1");
        } else if (c.blockWrite) {
            EXPECT_EQ(s.GetValue("GAMEURL", ""), "https://x.example") << "the text is still applied";
        } else {
            // After a failed load the old copy stays on disk but is not applied: its IMAGEVER is
            // missing from the values.
            EXPECT_TRUE(s.values.empty()) << "an empty document";
            EXPECT_EQ(s.showAds, (Flags{true, true}));
        }
        if (c.warning) {
            EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, c.warning));
            EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, server.Url(c.path)));
        }
        if (c.error) {
            EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.error));
        }
        EXPECT_EQ(engine::PlayerPrefs::GetInt(game::PrefsKeys::AdsControllerFirstLaunch, -1), 0);
        // Removes the blocking folder, so that a case placed after this one could write its file
        // again.
        fs::remove_all(engine::TemporaryPath(StoredFile()));
    }
}

TEST_F(AdsSettingsTest, RefusedAddressesMakeNoRequest) {
    LoopbackServer server;
    server.Serve("/s", 200, Doc("<K>v</K>"));
    struct Case {
        std::string base;
        bool allowed;
    };
    // Plain http is accepted for loopback hosts and refused for others. The host has to match as a
    // whole: 127.0.0.1.evil.example merely begins like a loopback address. An empty host and a
    // user name in front of the host are refused even with https.
    const Case cases[] = {
        {"http://studio.example/ads?id=", false},
        {"ftp://studio.example/ads?id=", false},
        {"https:///ads?id=", false},
        {"https://user@studio.example/ads?id=", false},
        {"http://127.0.0.1.evil.example/ads?id=", false},
        {"https://studio.example/ads?id=", true},
        {"http://localhost:8080/ads?id=", true},
        {"http://[::1]/ads?id=", true},
        {server.Url("/s?id="), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AdsSettings::AddressAllowed(c.base + "x&market=android"), c.allowed) << c.base;

    engine::LogCapture log;
    AdsSettings& s = Settings("http://studio.example/ads?id=");
    // The refusal comes with the ticks and not on activation, so the component is not ready at
    // first.
    EXPECT_FALSE(s.ready());
    Tick(3);
    EXPECT_TRUE(s.ready()) << "refused: ready with the defaults";
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Error, "refused the settings address http://studio.example/ads"));
    // Looks at the waiting queue and at the running downloads, since a request could sit in
    // either.
    EXPECT_EQ(game::RAZDownloader::pending().Count(), 0u);
    EXPECT_TRUE(downloader->inProgress.empty());
    EXPECT_FALSE(fs::exists(StoredFile()));
}

TEST_F(AdsSettingsTest, ADestroyedReceiverIsLeftAloneAndTheConfigReplacesTheSceneAddress) {
    LoopbackServer server;
    server.Serve("/s", 200, Doc("<K>v</K>"));
    game::AdsConfig config;
    config.adsSettingsURL = server.Url("/s?id=");
    game::AdsConfig::Use(config);
    AdsSettings& s = Settings("https://scene.example/ads?id=");
    // The replacement happens on activation, before the first tick, so the scene's own address is
    // not the one requested.
    EXPECT_EQ(s.adsSettingsURL, server.Url("/s?id="));
    Tick();  // the load starts
    engine::Destroy(s.gameObject());
    // Waits until the server has been hit and the downloader is idle. Checking earlier would find
    // no file simply because the reply had not arrived.
    ASSERT_TRUE(RunUntil([&] { return downloader->inProgress.empty() && server.Hits("/s") == 1; }));
    Tick(5);
    EXPECT_FALSE(fs::exists(StoredFile())) << "nothing ran for the destroyed receiver";

    struct Case {
        const char* text;
        const char* fragment;
    };
    // These errors reject the whole config and name the place by its path. Keys are
    // case-sensitive, so bannerID is unknown. In the second text the number starts at column 11,
    // after the brace, the seven characters of the quoted key, the colon and the space.
    const Case bad[] = {
        {"not json", "'cfg': /: not JSON"},
        {"{\"appId\": 1e999}", "'cfg': /: not JSON: a number out of range at line 1, column 11"},
        {"{\"adsSettingsURL\": 3}", "'cfg': /adsSettingsURL: expected a string"},
        {"{\"bannerID\": \"x\"}", "'cfg': /bannerID: unknown key"},
        {"{\"bannerId\": 3}", "'cfg': /bannerId: expected a string"},
        {"[1]", "'cfg': /: expected an object"},
    };
    for (const Case& c : bad) {
        engine::LogCapture log;
        EXPECT_FALSE(game::AdsConfig::Parse(c.text, "'cfg'"));
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.fragment)) << c.text;
    }
    // An empty address is a valid string, so parsing succeeds and the result can be dereferenced
    // directly.
    EXPECT_EQ(game::AdsConfig::Parse("{\"adsSettingsURL\": \"\"}", "'cfg'")->adsSettingsURL, "");
}

}  // namespace
}  // namespace stash::testing
