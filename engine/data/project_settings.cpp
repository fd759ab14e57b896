/*
 * Loads the project settings from the content folder and serves them as one shared instance. Get()
 * calls Reload() when nothing is loaded or the content folder has changed. Reload() installs
 * defaults, has Read() lay the JSON file over a fresh set of them, then puts the result and its
 * limits in place. A reload replaces the instance, so a reference from an earlier Get() must not
 * be kept across it.
 */
#include "engine/data/project_settings.h"

#include <memory>

#include "engine/core/paths.h"
#include "engine/data/document.h"

namespace engine {
namespace {

std::unique_ptr<ProjectSettings>& Current() {
    static std::unique_ptr<ProjectSettings> settings;
    return settings;
}

std::filesystem::path& LoadedFrom() {
    static std::filesystem::path dir;
    return dir;
}

ProjectSettings Defaults() {
    ProjectSettings s;
    // Index 3 gets no name, which marks it as unused.
    s.layers[0] = "Default";
    s.layers[1] = "TransparentFX";
    s.layers[2] = "Ignore Raycast";
    s.layers[4] = "Water";
    s.layers[5] = "UI";
    return s;
}

ProjectSettings Read() {
    ProjectSettings s = Defaults();
    const auto file = Paths::ContentDir() / "ProjectSettings.json";
    // Without a file the defaults stand and `document` stays a null JSON value.
    if (!std::filesystem::exists(file)) return s;
    const std::string shown = Paths::Display(file);
    s.document = ReadJsonFile(file);
    const Json& d = s.document;
    if (!d.is_object()) throw DataError(shown, "", "expected an object");
    // An absent key leaves the default in place; a present one of the wrong type throws, naming a
    // path such as /version.
    auto text = [&](const char* key, std::string& out) {
        if (auto it = d.find(key); it != d.end()) {
            if (!it->is_string()) throw DataError(shown, std::string("/") + key, "expected a string");
            out = it->get<std::string>();
        }
    };
    text("identifier", s.identifier);
    text("productName", s.productName);
    text("version", s.version);
    if (auto it = d.find("tags"); it != d.end()) {
        if (!it->is_array()) throw DataError(shown, "/tags", "expected an array of names");
        for (size_t i = 0; i < it->size(); ++i) {
            if (!(*it)[i].is_string())
                throw DataError(shown, "/tags/" + std::to_string(i), "expected a string");
            s.tags.push_back((*it)[i].get<std::string>());
        }
    }
    if (auto it = d.find("scenes"); it != d.end()) {
        if (!it->is_array()) throw DataError(shown, "/scenes", "expected an array of scene names");
        for (size_t i = 0; i < it->size(); ++i) {
            const Json& entry = (*it)[i];
            if (!entry.is_string() || entry.get<std::string>().empty())
                throw DataError(shown, "/scenes/" + std::to_string(i), "expected a scene name");
            s.scenes.push_back(entry.get<std::string>());
        }
    }
    if (auto it = d.find("layers"); it != d.end()) {
        if (!it->is_object()) throw DataError(shown, "/layers", "expected an object of layer number to name");
        for (auto l = it->begin(); l != it->end(); ++l) {
            int index = -1;
            try {
                // A key that does not start with a number, or is too large for int, makes stoi
                // throw; index then stays -1 and the range check below reports it.
                index = std::stoi(l.key());
            } catch (...) {
            }
            if (index < 0 || index > 31)
                throw DataError(shown, "/layers/" + l.key(), "layers are numbered 0 to 31");
            if (!l->is_string()) throw DataError(shown, "/layers/" + l.key(), "expected a string");
            // Just the listed entries change: {"8": "Props"} sets layers[8] and leaves the default
            // names alone.
            s.layers[static_cast<size_t>(index)] = l->get<std::string>();
        }
    }
    if (auto it = d.find("limits"); it != d.end()) {
        if (!it->is_object()) throw DataError(shown, "/limits", "expected an object");
        for (auto l = it->begin(); l != it->end(); ++l) {
            const std::string at = "/limits/" + l.key();
            // The parser stores 5 as unsigned, but -5 as signed and 5.0 as floating, so those two
            // fail here along with 0.
            if (!l->is_number_unsigned() || l->get<uint64_t>() == 0)
                throw DataError(shown, at, "expected a positive whole number");
            const uint64_t value = l->get<uint64_t>();
            if (l.key() == "maxFileBytes") {
                s.limits.maxFileBytes = value;
            } else if (l.key() == "maxImageSide") {
                // Checked before the cast, so the 64-bit value fits in int.
                if (value > 65535) throw DataError(shown, at, "an image side is at most 65535 pixels");
                s.limits.maxImageSide = static_cast<int>(value);
            } else {
                throw DataError(shown, at, "unknown limit (maxFileBytes, maxImageSide)");
            }
        }
    }
    return s;
}

}  // namespace

const ProjectSettings& ProjectSettings::Get() {
    // A different content folder (tests, --content) brings its own settings.
    if (!Current() || LoadedFrom() != Paths::ContentDir()) Reload();
    return *Current();
}

void ProjectSettings::Reload() {
    // The file itself is read under the default limits, and whatever asks for the settings
    // meanwhile gets the defaults.
    LoadedFrom() = Paths::ContentDir();
    // With the folder recorded and an instance in place, a Get() made while Read() runs does not
    // start another reload.
    Current() = std::make_unique<ProjectSettings>(Defaults());
    InputLimits::Current() = Current()->limits;
    try {
        Current() = std::make_unique<ProjectSettings>(Read());
    } catch (...) {
        // Dropping the defaults makes the next Get() try the file again; InputLimits keeps the
        // default limits set above.
        Current().reset();
        throw;
    }
    InputLimits::Current() = Current()->limits;
}

int ProjectSettings::LayerIndex(std::string_view name) const {
    // Unused layers have empty names, so an empty search would otherwise match the first of them,
    // layer 3 under the defaults.
    if (name.empty()) return -1;
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i] == name) return static_cast<int>(i);
    return -1;
}

const std::string& ProjectSettings::LayerName(int layer) const {
    static const std::string none;
    if (layer < 0 || layer > 31) return none;
    return layers[static_cast<size_t>(layer)];
}

bool ProjectSettings::HasTag(std::string_view tag) const {
    if (tag == "Untagged") return true;
    // A project that declares no tags accepts any.
    if (tags.empty()) return true;
    for (const auto& t : tags)
        if (t == tag) return true;
    return false;
}

}  // namespace engine
