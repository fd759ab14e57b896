/*
 * Keeps a game's integer and string settings in one in-memory map and mirrors them to a versioned
 * JSON file. Reads and writes touch only the map; a write that changes something marks it dirty,
 * and the autosave at frame end, an explicit Save or Close puts it on disk. Open binds the map to
 * a file and loads it, first closing the previous store, so values set before Open do not carry
 * over into it. Without a file everything still works, in memory only. Nothing locks the shared
 * state, so calls must not overlap between threads.
 */
#include "engine/prefs/player_prefs.h"

#include <unistd.h>

#include <climits>
#include <cstdint>
#include <ctime>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/files.h"
#include "engine/core/json_text.h"
#include "engine/core/log.h"
#include "engine/core/quote.h"
#include "engine/scene/world.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using Value = std::variant<int, std::string>;
using Values = std::map<std::string, Value, std::less<>>;

// Decode refuses a file with another number here and Open then sets it aside whole, so raising
// this without teaching Decode the old format costs players their saved values.
constexpr int kFileVersion = 1;

struct Store {
    // Ints and strings share one map, so a key has a single type at a time. The transparent
    // comparison lets a string_view be looked up without building a string.
    Values values;
    fs::path file;  // empty while in memory only
    // True while the map differs from what was last loaded or saved; only a successful Save or a
    // reset in Close clears it.
    bool dirty = false;
    std::string lastFailure;  // so a frame loop retrying a broken disk does not flood the log
};

// Built on first use, so it is ready even for a caller that runs during static initialisation.
Store& State() {
    static Store store;
    return store;
}

// Decodes each sequence and checks the resulting code point. Bytes C3 A9 give 3, then (3 << 6) |
// 0x29 = 0xE9, which is at least 0x80 and passes; C0 80 gives 0, below 0x80, and is refused as
// overlong.
bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // Sequence length, payload bits of the lead byte, smallest code point allowed (no overlongs).
        size_t length = 4;
        // Four bytes are assumed until the lead byte says otherwise; the last branch below refuses
        // leads that fit no form, stray continuation bytes among them.
        std::uint32_t code = lead & 0x07;
        std::uint32_t smallest = 0x10000;
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
            smallest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
            smallest = 0x800;
        } else if ((lead & 0xF8) != 0xF0) {
            return false;
        }
        // Guards the reads of text[i + k] below against a sequence cut off at the end of the text.
        if (text.size() - i < length) return false;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // The range D800 to DFFF holds UTF-16 surrogates, which are not characters of their own in
        // UTF-8.
        if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

// Refuses bad text at the setter, because the dump in Encode throws on invalid UTF-8 and a single
// such entry would make every later save fail.
void RequireUtf8(std::string_view text, const char* what) {
    if (!IsValidUtf8(text))
        throw std::invalid_argument(std::string("PlayerPrefs: ") + what + " is not valid UTF-8");
}

// Stores a value under a checked key. A value of the other type counts as different and replaces
// the old one; an equal value leaves the store clean, so setting the same thing every frame causes
// no disk writes.
void Assign(std::string_view key, Value value) {
    RequireUtf8(key, "key");
    Store& store = State();
    const auto it = store.values.find(key);
    if (it == store.values.end()) {
        store.values.emplace(std::string(key), std::move(value));
    } else if (it->second != value) {
        it->second = std::move(value);
    } else {
        return;
    }
    store.dirty = true;
}

// Null both when the key is absent and when it holds the other type. The pointer leads into the
// map, so it must not be kept across a write or delete.
template <typename T>
const T* Find(std::string_view key) {
    const Values& values = State().values;
    const auto it = values.find(key);
    return it == values.end() ? nullptr : std::get_if<T>(&it->second);
}

// Invalid bytes are replaced rather than thrown on, so building an error message cannot itself
// fail on them.
std::string Quote(const std::string& text) {
    return QuoteFragment(json(text).dump(-1, ' ', false, json::error_handler_t::replace));
}

std::string Shown(const json& value) {
    return QuoteFragment(value.dump(-1, ' ', false, json::error_handler_t::replace));
}

// --- File format ---

std::string Encode(const Values& values) {
    // Both sections start as explicit objects: a default json value would be written as null for
    // an empty store, and Decode would refuse that section.
    json ints = json::object();
    json strings = json::object();
    for (const auto& [key, value] : values) {
        if (const int* number = std::get_if<int>(&value))
            ints[key] = *number;
        else
            strings[key] = std::get<std::string>(value);
    }
    json document = json::object();
    document["version"] = kFileVersion;
    document["ints"] = std::move(ints);
    document["strings"] = std::move(strings);
    return document.dump(2) + '\n';
}

// What a store file held: every entry that reads, and why each other part was refused.
struct Decoded {
    Values values;
    std::vector<std::string> refused;
};

// Throws with the reason when `text` is not a store this build can read at all. Entries, sections
// and members that are wrong on their own are refused one by one, so that one bad value does not
// cost the player every other one (the coins, the bought outfits).
Decoded Decode(const std::string& text) {
    const json document = ParseJsonText(text);
    if (!document.is_object()) throw std::runtime_error("the document is not an object");
    const auto version = document.find("version");
    if (version == document.end()) throw std::runtime_error("no version");
    // The integer test comes first because the json library compares numbers across kinds, so 1.0
    // would otherwise equal version 1.
    if (!version->is_number_integer() || *version != kFileVersion)
        throw std::runtime_error("unsupported version " + Shown(*version));

    Decoded decoded;
    std::vector<std::string>& refused = decoded.refused;
    for (const auto& [name, member] : document.items()) {
        if (name != "version" && name != "ints" && name != "strings")
            refused.push_back("unexpected member " + Quote(name));
    }
    // Returns null after noting the refusal, so one broken section still lets the other be read.
    const auto section = [&](const char* name) -> const json* {
        const auto it = document.find(name);
        if (it != document.end() && it->is_object()) return &*it;
        refused.push_back(std::string("'") + name + "' is missing or not an object");
        return nullptr;
    };
    if (const json* ints = section("ints")) {
        for (const auto& [key, value] : ints->items()) {
            if (!value.is_number_integer()) {
                refused.push_back("int " + Quote(key) + " is not an integer: " + Shown(value));
                continue;
            }
            // Unsigned values are compared as unsigned: 18446744073709551615 read as a signed
            // 64-bit number would become -1 and pass. 3000000000 is refused here as above INT_MAX.
            const bool inRange =
                value.is_number_unsigned()
                    ? value.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT_MAX)
                    : value.get<std::int64_t>() >= INT_MIN && value.get<std::int64_t>() <= INT_MAX;
            if (!inRange) {
                refused.push_back("int " + Quote(key) + " is out of the 32-bit range: " + Shown(value));
                continue;
            }
            decoded.values.emplace(key, static_cast<int>(value.get<std::int64_t>()));
        }
    }
    if (const json* strings = section("strings")) {
        for (const auto& [key, value] : strings->items()) {
            // The emplace fails only for a key already taken from the ints, which is why that
            // section must be read first.
            if (!value.is_string())
                refused.push_back("string " + Quote(key) + " is not a string: " + Shown(value));
            else if (!decoded.values.emplace(key, value.get<std::string>()).second)
                refused.push_back("key " + Quote(key) + " is both an int and a string; the int is kept");
        }
    }
    return decoded;
}

// The reasons in one line, the first few of them.
std::string Listed(const std::vector<std::string>& reasons) {
    // Five reasons give the first three joined by "; " and then "; and 2 more".
    constexpr size_t kShown = 3;
    std::string text;
    for (size_t i = 0; i < reasons.size() && i < kShown; ++i) text += (i ? "; " : "") + reasons[i];
    if (reasons.size() > kShown) text += "; and " + std::to_string(reasons.size() - kShown) + " more";
    return text;
}

// --- Files ---

std::string Describe(const fs::path& path) {
    return "'" + path.string() + "'";
}

// Appends ".corrupt-" and the local time to the file name, then "-1", "-2" and so on while the
// name is taken, since a rename would replace an earlier copy. The link itself is examined, so a
// dangling symlink also counts as taken.
fs::path SetAsidePath(const fs::path& file) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const fs::path base = fs::path(file).concat(std::string(".corrupt-") + stamp);
    fs::path candidate = base;
    for (int counter = 1; fs::exists(fs::symlink_status(candidate)); ++counter)
        candidate = fs::path(base).concat("-" + std::to_string(counter));
    return candidate;
}

// Keeps what was there for inspection; the game goes on with what `kept` says. False when the file
// could not be moved: saving would then destroy the only copy, so the store stays in memory only.
bool SetAside(Store& store, const std::string& problem, const std::string& kept) {
    const fs::path& file = store.file;
    const fs::path aside = SetAsidePath(file);
    std::error_code error;
    fs::rename(file, aside, error);
    if (error) {
        Log::Error(problem + " and cannot be moved to " + Describe(aside) + " (" + error.message() +
                   "); the store is kept in memory only");
        // An empty path makes Save return at once, so the autosave cannot overwrite the file left
        // in place.
        store.file.clear();
        return false;
    }
    Log::Error(problem + "; moved it to " + Describe(aside) + " and " + kept);
    return true;
}

}  // namespace

// A key that holds a string gives the default too, with no conversion.
int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
    const int* value = Find<int>(key);
    return value ? *value : defaultValue;
}

void PlayerPrefs::SetInt(std::string_view key, int value) {
    Assign(key, value);
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    const std::string* value = Find<std::string>(key);
    return value ? *value : std::string(defaultValue);
}

void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    // Assign checks only the key, so the value has to be checked here.
    RequireUtf8(value, "value");
    Assign(key, std::string(value));
}

bool PlayerPrefs::HasKey(std::string_view key) {
    return State().values.contains(key);
}

// Deleting an absent key leaves the store clean and causes no write.
void PlayerPrefs::DeleteKey(std::string_view key) {
    Store& store = State();
    const auto it = store.values.find(key);
    if (it == store.values.end()) return;
    store.values.erase(it);
    store.dirty = true;
}

void PlayerPrefs::DeleteAll() {
    Store& store = State();
    if (store.values.empty()) return;
    store.values.clear();
    store.dirty = true;
}

// Writes the whole map, dirty or not. A failure is logged, not thrown, and leaves the store dirty,
// so the next frame end tries again.
void PlayerPrefs::Save() {
    Store& store = State();
    if (store.file.empty()) return;
    try {
        WriteAtomically(store.file, Encode(store.values));
    } catch (const std::exception& e) {
        const std::string message = "Cannot save player prefs to " + Describe(store.file) + ": " + e.what();
        // The same failure repeated every frame is logged once; a different message is logged
        // anew.
        if (message != store.lastFailure) Log::Error(message);
        store.lastFailure = message;
        return;
    }
    store.dirty = false;
    if (!store.lastFailure.empty()) {
        Log::Info("Player prefs saved to " + Describe(store.file) + " again");
        store.lastFailure.clear();
    }
}

void PlayerPrefs::Open(const fs::path& file) {
    // Checked before Close, so a bad argument leaves the current store open and untouched.
    if (file.empty() || !file.has_filename())
        throw std::invalid_argument("PlayerPrefs::Open: '" + file.string() + "' does not name a file");
    Close();
    Store& store = State();
    // Made absolute so that a later change of working directory does not redirect saves.
    store.file = fs::absolute(file).lexically_normal();

    std::error_code error;
    fs::create_directories(store.file.parent_path(), error);
    if (error)
        Log::Error("Cannot create the player prefs folder " + Describe(store.file.parent_path()) + ": " +
                   error.message());
    ::unlink(TemporaryPath(store.file).c_str());

    Decoded decoded;
    try {
        const std::optional<std::string> contents = ReadIfPresent(store.file);
        // No file yet is a normal first start: the store is empty and clean, and the first change
        // creates the file.
        if (!contents) return;
        decoded = Decode(*contents);
    } catch (const std::exception& e) {
        SetAside(store,
                 "Player prefs file " + Describe(store.file) + " is corrupt or unreadable (" + e.what() + ")",
                 "started with an empty store");
        return;
    }
    // Taken over before the file is moved, so the readable entries are available even if the move
    // fails and the store stays in memory.
    store.values = std::move(decoded.values);
    if (decoded.refused.empty()) return;
    const std::string problem = "Player prefs file " + Describe(store.file) +
                                " has parts that cannot be read (" + Listed(decoded.refused) + ")";
    const std::string kept = "kept the " + std::to_string(store.values.size()) + " entries that can";
    // The file now holds only what was kept, so the next start reads it cleanly.
    store.dirty = true;
    // The original must be moved away first, since Save writes to the same path. If Save fails,
    // the dirty flag set above makes the autosave retry.
    if (SetAside(store, problem, kept)) Save();
}

// Makes one last attempt to save and then resets all state, the path included, whether or not it
// worked. Calling it with nothing open is harmless.
void PlayerPrefs::Close() {
    Store& store = State();
    if (store.dirty && !store.file.empty()) {
        Save();
        if (store.dirty) Log::Error("Player prefs closed with unsaved changes; they are lost");
    }
    store = Store{};
}

bool PlayerPrefs::IsDirty() {
    return State().dirty;
}

void PlayerPrefs::FlushIfDirty() {
    if (State().dirty) Save();
}

fs::path PlayerPrefs::FilePath() {
    return State().file;
}

namespace {

// Saves a changed store at the end of every frame, after every other system's frame end, so that
// nothing a frame wrote is lost if the game is killed.
class PrefsAutosave : public Subsystem {
  public:
    int Order() const override { return std::numeric_limits<int>::max(); }
    void FrameEnd() override {
        World::Guard(nullptr, "saving preferences", [] { PlayerPrefs::FlushIfDirty(); });
    }
};

// Registration happens as a side effect of initialising this constant, so nothing has to call into
// this code to get the autosave.
const bool kAutosaveInstalled = World::AddStandardSystem<PrefsAutosave>();

}  // namespace

}  // namespace engine
