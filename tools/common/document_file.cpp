#include "tools/common/document_file.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/data/document.h"

namespace stash::tools {

std::filesystem::path GuessContentDir(const std::filesystem::path& document) {
    for (auto dir = std::filesystem::absolute(document).parent_path(); !dir.empty();
         dir = dir.parent_path()) {
        if (std::filesystem::exists(dir / "ProjectSettings.json")) return dir;
        if (dir == dir.parent_path()) break;
    }
    return {};
}

EditedDocument LoadEditedDocument(const std::filesystem::path& file, const std::filesystem::path& content) {
    const std::filesystem::path folder = !content.empty() ? content : GuessContentDir(file);
    if (!folder.empty()) engine::Paths::SetContentDir(folder);
    const std::string shown = file.string();
    const engine::Json document = engine::ReadJsonFile(file);
    EditedDocument edited;
    edited.isScene = document.is_object() && document.contains("objects");
    if (edited.isScene)
        edited.roots = engine::BuildSceneObjects(document, shown);
    else
        edited.roots.push_back(engine::BuildTemplateObject(document, shown));
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    edited.ordered = OrderedJson::parse(text.str());
    return edited;
}

void WriteJsonAtomically(const std::filesystem::path& file, const OrderedJson& document) {
    const std::filesystem::path temporary = file.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error(file.string() + ": cannot be written");
        out << document.dump(2) << "\n";
        if (!out) {
            out.close();
            std::filesystem::remove(temporary);
            throw std::runtime_error(file.string() + ": writing failed");
        }
    }
    std::filesystem::rename(temporary, file);
}

int RunReportingErrors(const char* tool, const std::function<int()>& body) {
    engine::Log::SetConsoleEnabled(false);
    try {
        return body();
    } catch (const std::exception& e) {
        std::cerr << tool << ": error: " << e.what() << std::endl;
        return 1;
    }
}

}  // namespace stash::tools
