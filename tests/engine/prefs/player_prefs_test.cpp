/*
 * Checks the PlayerPrefs store in memory, through its file and after failures to read or write
 * that file. The store is shared by the whole process, so the fixture closes it around each test,
 * and tests see what was really persisted by closing or switching files and opening again.
 * LogCapture objects count the error lines along the way. Tests of damaged files share one helper
 * that plants the bytes, opens them and checks the report and the copy set aside; each then checks
 * what the store kept and that the next open is quiet.
 */
#include "engine/prefs/player_prefs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "tests/support/world_fixture.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Throws when the file cannot be opened, so a missing file is never mistaken for an empty one.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Flushing here brings a failed write to light; the stream's destructor would swallow it.
    if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
}

// Every test starts and ends with a detached, empty store.
class PlayerPrefsTest : public ::testing::Test {
  protected:
    void SetUp() override { PlayerPrefs::Close(); }
    // TearDown runs before the fixture's members are destroyed, so the store lets go of its file
    // while folder_ still exists.
    void TearDown() override { PlayerPrefs::Close(); }

    // Files set aside next to `file`: "<name>.corrupt-YYYYmmdd-HHMMSS" with an optional "-N".
    static std::vector<fs::path> SetAsideFiles(const fs::path& file) {
        const std::string prefix = file.filename().string() + ".corrupt-";
        // Empty text is refused, so a name that ends in a bare "-" with no counter does not match.
        const auto digits = [](std::string_view text) {
            return !text.empty() &&
                   std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
        };
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(file.parent_path())) {
            const std::string name = entry.path().filename().string();
            if (!name.starts_with(prefix)) continue;
            const std::string_view stamp = std::string_view(name).substr(prefix.size());
            // The stamp takes 8 + 1 + 6 = 15 characters. The size is tested first, which keeps the
            // index and the substr calls in range.
            const bool dated = stamp.size() >= 15 && digits(stamp.substr(0, 8)) && stamp[8] == '-' &&
                               digits(stamp.substr(9, 6));
            // With a counter such as "-2", the dash is at index 15 and the digits start at 16.
            // Anything else after the stamp disqualifies the name.
            if (dated && (stamp.size() == 15 || (stamp[15] == '-' && digits(stamp.substr(16)))))
                found.push_back(entry.path());
        }
        return found;
    }

    // Writes `contents` to `file` and opens it: one error line, naming the file, `reason` and the
    // copy set aside, which holds `contents` as it was.
    static void OpenBroken(const fs::path& file, const std::string& contents, const char* reason,
                           const LogCapture& log) {
        // `log` must have been created before this call and hold no error yet, because exactly one
        // is expected below.
        fs::create_directories(file.parent_path());
        WriteBytes(file, contents);
        PlayerPrefs::Open(file);
        const std::vector<std::string> errors = log.Messages(LogLevel::Error);
        // A failed ASSERT leaves only this helper, so callers have to check HasFatalFailure before
        // they go on.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_THAT(errors[0], ::testing::HasSubstr(file.string()));
        EXPECT_THAT(errors[0], ::testing::HasSubstr(reason));
        const std::vector<fs::path> aside = SetAsideFiles(file);
        // Exactly one copy is expected, so the folder of `file` must hold none from an earlier
        // case.
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_THAT(errors[0], ::testing::HasSubstr(aside[0].string()));
        EXPECT_EQ(ReadBytes(aside[0]), contents);
    }

    stash::testing::TempDir folder_;
};

TEST_F(PlayerPrefsTest, AbsentKeysAndOtherKindGiveTheDefault) {
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("coins", -3), -3);
    EXPECT_EQ(PlayerPrefs::GetString("name"), "");
    EXPECT_EQ(PlayerPrefs::GetString("name", "anon"), "anon");
    EXPECT_FALSE(PlayerPrefs::HasKey("coins"));

    // A key holds one kind of value at a time. Asking for the other kind gives the caller's
    // default, not a conversion such as "12".
    PlayerPrefs::SetInt("coins", 12);
    EXPECT_EQ(PlayerPrefs::GetString("coins", "none"), "none");
    EXPECT_EQ(PlayerPrefs::GetInt("Coins", 7), 7) << "keys are case-sensitive";

    PlayerPrefs::SetString("coins", "twelve");
    EXPECT_EQ(PlayerPrefs::GetInt("coins", -1), -1) << "a string replaces the int";
    EXPECT_EQ(PlayerPrefs::GetString("coins"), "twelve");
    PlayerPrefs::SetInt("coins", 13);
    EXPECT_EQ(PlayerPrefs::GetString("coins", "none"), "none") << "an int replaces the string";
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 13);
}

TEST_F(PlayerPrefsTest, SetGetDeleteInMemory) {
    PlayerPrefs::SetInt("level", 4);
    PlayerPrefs::SetInt("min", INT_MIN);
    PlayerPrefs::SetInt("max", INT_MAX);
    // An empty key is as valid as any other, and so is an empty value.
    PlayerPrefs::SetString("", "empty key");
    PlayerPrefs::SetString("hat", "");
    EXPECT_EQ(PlayerPrefs::GetInt("level"), 4);
    EXPECT_EQ(PlayerPrefs::GetInt("min"), INT_MIN);
    EXPECT_EQ(PlayerPrefs::GetInt("max"), INT_MAX);
    EXPECT_EQ(PlayerPrefs::GetString(""), "empty key");
    EXPECT_TRUE(PlayerPrefs::HasKey("hat")) << "an empty string is still a value";

    PlayerPrefs::DeleteKey("level");
    // Deleting a key that does not exist does nothing and must not disturb the others.
    PlayerPrefs::DeleteKey("never set");
    EXPECT_FALSE(PlayerPrefs::HasKey("level"));
    EXPECT_EQ(PlayerPrefs::GetInt("level", 9), 9);
    EXPECT_EQ(PlayerPrefs::GetInt("max"), INT_MAX);

    PlayerPrefs::DeleteAll();
    for (const char* key : {"min", "max", "", "hat"}) EXPECT_FALSE(PlayerPrefs::HasKey(key)) << key;

    // Nothing is attached, so saving must not need a file.
    EXPECT_TRUE(PlayerPrefs::FilePath().empty());
    PlayerPrefs::SetInt("level", 5);
    PlayerPrefs::Save();
    PlayerPrefs::FlushIfDirty();
    EXPECT_EQ(PlayerPrefs::GetInt("level"), 5);
}

TEST_F(PlayerPrefsTest, RejectsTextThatIsNotUtf8) {
    // Each entry breaks the encoding in a different way, so a check for one kind of mistake, such
    // as a sequence cut short at the end, would let others through.
    const std::vector<std::string> bad = {"\xff", "caf\xc3", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80"};
    for (const std::string& text : bad) {
        EXPECT_THROW(PlayerPrefs::SetInt(text, 1), std::invalid_argument);
        EXPECT_THROW(PlayerPrefs::SetString(text, "v"), std::invalid_argument);
        EXPECT_THROW(PlayerPrefs::SetString("k", text), std::invalid_argument);
    }
    // A rejected call must leave no trace: neither the valid key with the bad value nor a pending
    // save.
    EXPECT_FALSE(PlayerPrefs::HasKey("k"));
    EXPECT_FALSE(PlayerPrefs::IsDirty());
}

TEST_F(PlayerPrefsTest, RoundTripThroughTheFile) {
    // None of these folders exists yet, so the store has to create them before it can write.
    const fs::path file = folder_.path() / "profile" / "slot 1" / "prefs.json";
    // The entries with a zero byte pass their length (3 + 1 + 3 = 7 for the key), because a string
    // built from a plain literal would end at that byte. No key here is also in `ints`, which the
    // checks for the other kind rely on.
    const std::vector<std::pair<std::string, std::string>> strings = {
        {"quote\"key", "say \"hi\""},
        {"back\\slash", "C:\\games\\"},
        {"multi\nline", "one\ntwo\r\nthree\t!"},
        {"unicode ключ", "caf\u00e9 \u65e5\u672c \U0001F3AE"},
        {std::string("nul\0key", 7), std::string("a\0b", 3)},
        {"control", "\x01\x1f\x7f"},
        {"", ""},
    };
    const std::vector<std::pair<std::string, int>> ints = {
        {"coins", 1250}, {"Coins", -4}, {"min", INT_MIN}, {"max", INT_MAX}, {"zero", 0}, {"{\"json\":1}", 7}};

    PlayerPrefs::Open(file);
    EXPECT_EQ(PlayerPrefs::FilePath(), file);
    for (const auto& [key, value] : strings) PlayerPrefs::SetString(key, value);
    for (const auto& [key, value] : ints) PlayerPrefs::SetInt(key, value);
    // The kind changes before anything is written, so the file must hold this key only as a
    // string.
    PlayerPrefs::SetInt("was int", 1);
    PlayerPrefs::SetString("was int", "now text");
    PlayerPrefs::SetString("deleted", "gone");
    PlayerPrefs::DeleteKey("deleted");
    // There is no Save before this: Close itself must write the pending changes.
    PlayerPrefs::Close();
    EXPECT_TRUE(PlayerPrefs::FilePath().empty());
    EXPECT_FALSE(PlayerPrefs::HasKey("coins")) << "Close clears memory";

    ASSERT_TRUE(fs::is_regular_file(file));
    // A separate JSON parser judges the bytes, so a mistake that the store's own writer and reader
    // share would still show.
    EXPECT_TRUE(nlohmann::json::accept(ReadBytes(file))) << "other tools must be able to read it";
    // A process killed mid-write leaves its temporary file; the next start must not care.
    WriteBytes(fs::path(file).concat(".tmp"), "{\"version\":1,\"ints\":{\"coi");

    LogCapture log;
    PlayerPrefs::Open(file);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    for (const auto& [key, value] : strings) {
        // The default "absent" tells a lost key from one whose stored value is empty.
        EXPECT_EQ(PlayerPrefs::GetString(key, "absent"), value) << key;
        EXPECT_EQ(PlayerPrefs::GetInt(key, -1), -1) << key;
    }
    for (const auto& [key, value] : ints) {
        // None of the stored ints is -1, so getting -1 here means the key was lost.
        EXPECT_EQ(PlayerPrefs::GetInt(key, -1), value) << key;
        EXPECT_EQ(PlayerPrefs::GetString(key, "absent"), "absent") << key;
    }
    EXPECT_EQ(PlayerPrefs::GetString("was int"), "now text");
    EXPECT_EQ(PlayerPrefs::GetInt("was int", -1), -1);
    EXPECT_FALSE(PlayerPrefs::HasKey("deleted"));
    // Loading values is not a change, so a store just opened has nothing to save.
    EXPECT_FALSE(PlayerPrefs::IsDirty());

    // An emptied store must overwrite the old contents; otherwise the old keys would come back at
    // the next open.
    PlayerPrefs::DeleteAll();
    PlayerPrefs::Close();
    PlayerPrefs::Open(file);
    EXPECT_FALSE(PlayerPrefs::HasKey("coins")) << "DeleteAll is saved too";
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(PlayerPrefsTest, OpeningAnotherFileSavesTheFirst) {
    const fs::path first = folder_.path() / "first.json";
    const fs::path second = folder_.path() / "second.json";
    // Values set while no file is attached are dropped by Open, not merged into the file.
    PlayerPrefs::SetInt("memory only", 1);
    PlayerPrefs::Open(first);
    EXPECT_FALSE(PlayerPrefs::HasKey("memory only")) << "the store is what the file holds";
    PlayerPrefs::SetInt("level", 3);
    // Neither Save nor Close comes before this, so Open has to write the pending change to the
    // first file before it switches.
    PlayerPrefs::Open(second);
    EXPECT_EQ(PlayerPrefs::FilePath(), second);
    EXPECT_FALSE(PlayerPrefs::HasKey("level"));
    // Reading the first file again proves that the level reached the disk and not just memory.
    PlayerPrefs::Open(first);
    EXPECT_EQ(PlayerPrefs::GetInt("level"), 3);
}

TEST_F(PlayerPrefsTest, FlushIfDirtyWritesOnlyChanges) {
    const fs::path file = folder_.path() / "prefs.json";
    PlayerPrefs::Open(file);
    PlayerPrefs::FlushIfDirty();
    EXPECT_FALSE(fs::exists(file)) << "nothing changed, nothing to write";

    PlayerPrefs::SetInt("coins", 10);
    EXPECT_TRUE(PlayerPrefs::IsDirty());
    PlayerPrefs::FlushIfDirty();
    EXPECT_FALSE(PlayerPrefs::IsDirty());
    ASSERT_TRUE(fs::exists(file));

    // A marker shows whether anything rewrote the file.
    WriteBytes(file, "marker");
    // Three things must leave the marker alone: a flush with nothing pending, setting the value
    // already held, and deleting an absent key.
    PlayerPrefs::FlushIfDirty();
    PlayerPrefs::SetInt("coins", 10);
    PlayerPrefs::DeleteKey("never set");
    PlayerPrefs::FlushIfDirty();
    EXPECT_EQ(ReadBytes(file), "marker")
        << "setting the same value or deleting what is absent changes nothing";

    // A real change writes the whole store over the marker, which is why the file can be opened
    // again below.
    PlayerPrefs::SetInt("coins", 11);
    PlayerPrefs::FlushIfDirty();
    PlayerPrefs::Close();
    PlayerPrefs::Open(file);
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 11);
}

TEST_F(PlayerPrefsTest, FailedWriteKeepsTheOldFileAndRetries) {
    const fs::path file = folder_.path() / "prefs.json";
    PlayerPrefs::Open(file);
    PlayerPrefs::SetInt("coins", 1);
    PlayerPrefs::Save();
    // These bytes are the last good save; each failed attempt below must leave them exactly as
    // they are.
    const std::string saved = ReadBytes(file);

    // A folder where the temporary file goes makes every write fail before touching the store.
    const fs::path blocker = fs::path(file).concat(".tmp");
    // The inner folder keeps the blocker from being empty, so a plain remove or a rename over it
    // cannot clear the way.
    fs::create_directories(blocker / "inside");
    LogCapture log;
    PlayerPrefs::SetInt("coins", 2);
    PlayerPrefs::FlushIfDirty();
    ASSERT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_THAT(log.Messages(LogLevel::Error)[0], ::testing::HasSubstr(file.string()));
    EXPECT_EQ(ReadBytes(file), saved);
    // The change stays pending and memory keeps the new value, so a later flush can try again
    // without the caller setting it once more.
    EXPECT_TRUE(PlayerPrefs::IsDirty());
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 2);

    // With the one above, this makes three failed flushes in a row but still a single error line.
    PlayerPrefs::FlushIfDirty();
    PlayerPrefs::FlushIfDirty();
    EXPECT_EQ(log.Count(LogLevel::Error), 1u) << "the same failure every frame is reported once";
    EXPECT_EQ(ReadBytes(file), saved);

    fs::remove_all(blocker);
    // With the blocker gone, the pending value is written without another SetInt, and an info line
    // tells that saving works again.
    PlayerPrefs::FlushIfDirty();
    EXPECT_FALSE(PlayerPrefs::IsDirty());
    EXPECT_TRUE(log.Contains(LogLevel::Info, "again"));
    PlayerPrefs::Close();
    PlayerPrefs::Open(file);
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 2);
}

// One file that cannot be used at all, so nothing in it is kept. `name` labels the case in a
// failure.
struct CorruptCase {
    const char* name;
    std::string contents;
    const char* reason;  // part of the error line
};

TEST_F(PlayerPrefsTest, CorruptFileIsSetAsideAndTheStoreStartsEmpty) {
    // The expected texts pin down where the trouble is. In the out-of-range case,
    // `{"version":1,"ints":{"a":` takes 25 characters, so 1e999 starts at column 26. In the deeply
    // nested one, the path begins at the key and follows the first element of each array. A
    // version given as a string is shown with its quotes, which tells "1" from 1.
    const std::vector<CorruptCase> cases = {
        {"garbage", "\x89PNG\r\n\x1a\n not prefs at all", "parse error"},
        {"empty", "", "parse error"},
        {"truncated", R"({"version":1,"ints":{"a":1,"b":)", "parse error"},
        {"not utf-8", "{\"version\":1,\"ints\":{},\"strings\":{\"a\":\"\xff\"}}", "parse error"},
        {"array", R"([1,2,3])", "not an object"},
        {"no version", R"({"ints":{"a":1},"strings":{}})", "no version"},
        {"future version", R"({"version":2,"ints":{"a":1},"strings":{}})", "unsupported version 2"},
        {"version a string", R"({"version":"1","ints":{"a":1},"strings":{}})", "unsupported version \"1\""},
        // These two once crashed every start: the file was never set aside.
        {"nested 100,000 deep",
         R"({"version":1,"ints":{"a":)" + std::string(100000, '[') + std::string(100000, ']') +
             R"(},"strings":{}})",
         "/ints/a/0/0/0"},
        {"number out of range", R"({"version":1,"ints":{"a":1e999},"strings":{}})",
         "a number out of range at line 1, column 26"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const CorruptCase& c = cases[i];
        SCOPED_TRACE(c.name);
        // A folder for each case keeps the copies apart, so each search finds only its own.
        const fs::path folder = folder_.path() / std::to_string(i);
        const fs::path file = folder / "prefs.json";
        const fs::path neighbour = folder / "other.json";
        fs::create_directories(folder);
        // Setting a file aside must not touch anything else in its folder.
        WriteBytes(neighbour, "left alone");

        LogCapture log;
        OpenBroken(file, c.contents, c.reason, log);
        // Without this return, a failure in the helper would let the loop go on to aside[0], which
        // may not exist.
        if (HasFatalFailure()) return;
        EXPECT_EQ(PlayerPrefs::FilePath(), file);
        EXPECT_FALSE(PlayerPrefs::HasKey("a"));
        // Nothing was kept, so nothing is pending and no new file appears until a value is set.
        EXPECT_FALSE(PlayerPrefs::IsDirty());
        EXPECT_FALSE(fs::exists(file));
        const std::vector<fs::path> aside = SetAsideFiles(file);
        EXPECT_EQ(ReadBytes(neighbour), "left alone");

        // The path must be usable again at once: the new value goes to a fresh file, while the
        // damaged bytes stay in the copy.
        PlayerPrefs::SetInt("a", 5);
        PlayerPrefs::Close();
        PlayerPrefs::Open(file);
        EXPECT_EQ(PlayerPrefs::GetInt("a"), 5);
        EXPECT_EQ(ReadBytes(aside[0]), c.contents) << "the set-aside copy is never written";
        // The count is still the one from the damaged file, so reopening the fresh file reported
        // nothing.
        EXPECT_EQ(log.Count(LogLevel::Error), 1u);
        PlayerPrefs::Close();
    }
}

// One bad entry once cost the player every other one: the coins and the outfits bought.
TEST_F(PlayerPrefsTest, AFileWithBadEntriesKeepsTheOthersAndIsSetAside) {
    // A file that parses but has faults in some entries or sections. The two flags tell which of
    // the good values must survive: a section that is missing or is not an object loses its
    // values, while the other section keeps its own.
    struct SalvageCase {
        const char* name;
        std::string contents;
        const char* reason;  // part of the error line
        bool coinsKept, outfitKept;
    };
    // Intact sections shared by the cases, so each case shows only what is wrong with it.
    const std::string outfit = R"("strings":{"outfit":"Gold"})";
    const std::string coins = R"("ints":{"coins":700})";
    // 2147483648 and -2147483649 are one step past each end of the 32-bit range. The 20-digit
    // number does not fit in 64 bits either; the JSON library reads it as a floating-point number,
    // so it is reported as not an integer. In the last case four entries are bad: the line spells
    // out three, a to c, and counts the remaining 4 - 3 = 1.
    const std::vector<SalvageCase> cases = {
        {"string as int", R"({"version":1,"ints":{"coins":700,"a":"1"},)" + outfit + "}",
         "int \"a\" is not an integer: \"1\"", true, true},
        {"float as int", R"({"version":1,"ints":{"coins":700,"a":1.5},)" + outfit + "}",
         "int \"a\" is not an integer: 1.5", true, true},
        {"int as string", "{\"version\":1," + coins + R"(,"strings":{"outfit":"Gold","a":3}})",
         "string \"a\" is not a string: 3", true, true},
        {"too big", R"({"version":1,"ints":{"coins":700,"a":2147483648},)" + outfit + "}",
         "int \"a\" is out of the 32-bit range: 2147483648", true, true},
        {"too small", R"({"version":1,"ints":{"coins":700,"a":-2147483649},)" + outfit + "}",
         "out of the 32-bit range", true, true},
        {"huge", R"({"version":1,"ints":{"coins":700,"a":99999999999999999999},)" + outfit + "}",
         "not an integer", true, true},
        {"both kinds", R"({"version":1,"ints":{"coins":700,"a":1},"strings":{"outfit":"Gold","a":"x"}})",
         "key \"a\" is both an int and a string; the int is kept", true, true},
        {"unknown member", "{\"version\":1," + coins + "," + outfit + R"(,"extra":0})",
         "unexpected member \"extra\"", true, true},
        {"ints not object", R"({"version":1,"ints":[1],)" + outfit + "}",
         "'ints' is missing or not an object", false, true},
        {"strings missing", "{\"version\":1," + coins + "}", "'strings' is missing or not an object", true,
         false},
        {"many at once",
         R"({"version":1,"ints":{"coins":700,"a":"1","b":"2","c":"3","d":"4"},)" + outfit + "}",
         "int \"c\" is not an integer: \"3\"; and 1 more", true, true},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const SalvageCase& c = cases[i];
        SCOPED_TRACE(c.name);
        const fs::path file = folder_.path() / std::to_string(i) / "prefs.json";
        LogCapture log;
        OpenBroken(file, c.contents, c.reason, log);
        if (HasFatalFailure()) return;
        // The default of -1 tells lost coins from a stored value.
        EXPECT_EQ(PlayerPrefs::GetInt("coins", -1), c.coinsKept ? 700 : -1);
        EXPECT_EQ(PlayerPrefs::GetString("outfit"), c.outfitKept ? "Gold" : "");
        // Only the case with both kinds has a usable int under this key. Building a std::string
        // makes the comparison one of text and not of pointers.
        EXPECT_EQ(PlayerPrefs::GetInt("a", -1), c.name == std::string("both kinds") ? 1 : -1);
        // Unlike a file with nothing to keep, a salvaged one is written back during Open, so the
        // kept values do not depend on a later save.
        EXPECT_FALSE(PlayerPrefs::IsDirty()) << "what was kept is saved at once";

        // The next start reads the kept entries without a word.
        PlayerPrefs::Close();
        PlayerPrefs::Open(file);
        EXPECT_EQ(PlayerPrefs::GetInt("coins", -1), c.coinsKept ? 700 : -1);
        EXPECT_EQ(PlayerPrefs::GetString("outfit"), c.outfitKept ? "Gold" : "");
        // The rewritten file holds only good entries, so the second open adds neither an error
        // line nor another copy.
        EXPECT_EQ(log.Count(LogLevel::Error), 1u);
        EXPECT_EQ(SetAsideFiles(file).size(), 1u);
        PlayerPrefs::Close();
    }
}

TEST_F(PlayerPrefsTest, SetAsideNeverReplacesAnEarlierCopy) {
    const fs::path file = folder_.path() / "prefs.json";
    // Occupy the names for this second and the next so the counter must be used.
    std::vector<std::pair<fs::path, std::string>> earlier;
    // Two seconds are covered because the clock may tick over between this call and the opens
    // below.
    const std::time_t now = std::time(nullptr);
    for (std::time_t t : {now, now + 1}) {
        std::tm local{};
        localtime_r(&t, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
        const fs::path name = fs::path(file).concat(std::string(".corrupt-") + stamp);
        // Each earlier copy holds its own name, so a replaced or swapped one would show.
        earlier.emplace_back(name, "earlier " + name.filename().string());
        WriteBytes(name, earlier.back().second);
    }

    WriteBytes(file, "first garbage");
    PlayerPrefs::Open(file);
    // The first open left the store empty with nothing to save, so opening the same path again
    // does not write over these bytes before reading them.
    WriteBytes(file, "second garbage");
    PlayerPrefs::Open(file);

    for (const auto& [name, contents] : earlier) EXPECT_EQ(ReadBytes(name), contents);
    std::vector<std::string> contents;
    for (const fs::path& aside : SetAsideFiles(file)) contents.push_back(ReadBytes(aside));
    EXPECT_THAT(contents, ::testing::IsSupersetOf({"first garbage", "second garbage"}));
    // Two earlier copies and two new ones make four; fewer would mean that one had replaced
    // another.
    EXPECT_EQ(contents.size(), 4u);
}

TEST_F(PlayerPrefsTest, UnreadablePathIsSetAside) {
    const fs::path file = folder_.path() / "prefs.json";
    // A folder stands where the file should be, so opening it cannot yield any contents to parse.
    fs::create_directories(file);
    WriteBytes(file / "keep.txt", "kept");

    LogCapture log;
    PlayerPrefs::Open(file);
    ASSERT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_THAT(log.Messages(LogLevel::Error)[0], ::testing::HasSubstr(file.string()));
    const std::vector<fs::path> aside = SetAsideFiles(file);
    ASSERT_EQ(aside.size(), 1u);
    // The folder is moved as a whole, with what it contains.
    EXPECT_EQ(ReadBytes(aside[0] / "keep.txt"), "kept");

    // Once the folder is out of the way, an ordinary save must create a regular file at the same
    // path.
    PlayerPrefs::SetInt("coins", 3);
    PlayerPrefs::Save();
    EXPECT_FALSE(PlayerPrefs::IsDirty());
    EXPECT_TRUE(fs::is_regular_file(file));
}

}  // namespace
}  // namespace engine
