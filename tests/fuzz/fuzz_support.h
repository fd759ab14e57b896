#pragma once
// What the harnesses share: a world to build objects in, the shipped content for the templates
// and records that inputs name, a scratch folder for loaders that read files, and a check that
// stops the run (a finding) when an invariant breaks.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "engine/data/fields.h"

namespace stash::fuzz {

// Once per process: quiet log, the shipped content folder, a running world.
void Setup();

// A folder of this process's own, emptied on first use.
const std::filesystem::path& Scratch();
void WriteFile(const std::filesystem::path& file, const uint8_t* data, size_t size);
std::string ReadFile(const std::filesystem::path& file);

// Aborts with `what` when `ok` is false: the fuzzer keeps the input.
void Check(bool ok, std::string_view what);

// After Setup, hands the input to `use` as a JSON document. Input that is no JSON text, and a
// document that `use` refuses with a DataError, end the run quietly: refusing is the right answer.
void WithJsonDocument(const uint8_t* data, size_t size, const std::function<void(const engine::Json&)>& use);

// A content folder in the scratch folder (ProjectSettings.json and Resources/ copied from the
// shipped content), for harnesses that put the input where content files live.
const std::filesystem::path& ScratchContent();
// Makes the shipped content current again.
void UseShippedContent();

}  // namespace stash::fuzz
