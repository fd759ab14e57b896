#include "engine/scene/object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/scene/ref.h"

namespace engine {
namespace detail {
namespace {}  // namespace

// Entry 0 is a sentinel whose generation never matches a handle, so a default Handle is empty.
// The table only grows; a freed entry is reused with the next generation.
// Never destroyed: objects held by other static stores (cached assets) release their slots
// during the program's exit, in whatever order those stores go.
static std::vector<Slots::Entry>& Entries() {
    static auto* entries = [] {
        auto* v = new std::vector<Slots::Entry>();
        v->reserve(1 << 16);
        v->push_back({nullptr, 0xffffffffu, 0});
        return v;
    }();
    return *entries;
}

static uint32_t g_freeHead = 0;
static size_t g_live = 0;
static Slots::Entry g_sentinel{nullptr, 0xffffffffu, 0};

Slots::Entry* Slots::table_ = &g_sentinel;

Handle Slots::Acquire(Object* object) {
    auto& entries = Entries();
    table_ = entries.data();
    uint32_t index;
    if (g_freeHead != 0) {
        index = g_freeHead;
        g_freeHead = entries[index].nextFree;
    } else {
        entries.push_back({});
        index = static_cast<uint32_t>(entries.size() - 1);
        table_ = entries.data();
    }
    entries[index].object = object;
    entries[index].nextFree = 0;
    ++g_live;
    return {index, entries[index].generation};
}

void Slots::Invalidate(Handle handle) {
    auto& e = Entries()[handle.index];
    if (e.generation == handle.generation) ++e.generation;
}

void Slots::Release(Handle handle) {
    auto& e = Entries()[handle.index];
    e.generation = handle.generation + 1;
    // 0xffffffff belongs to the sentinel and 0 to default handles; skip both on wrap.
    if (e.generation == 0xffffffffu || e.generation == 0) e.generation = 1;
    e.object = nullptr;
    e.nextFree = g_freeHead;
    g_freeHead = handle.index;
    --g_live;
}

size_t Slots::LiveCount() {
    return g_live;
}

}  // namespace detail

Object::Object(std::string n) : name(std::move(n)) {
    handle_ = detail::Slots::Acquire(this);
}

Object::~Object() {
    detail::Slots::Release(handle_);
}

void Object::MarkDestroyed() {
    detail::Slots::Invalidate(handle_);
}

std::string Object::TypeName() const {
    return DemangledName(typeid(*this).name());
}

std::string Object::ToString() const {
    return name + " (" + TypeName() + ")";
}

std::string DemangledName(const char* mangled) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string full = status == 0 && demangled ? demangled.get() : mangled;
    // Drop namespaces (but keep template arguments readable).
    const auto angle = full.find('<');
    const auto cut = full.rfind("::", angle == std::string::npos ? std::string::npos : angle);
    return cut == std::string::npos ? full : full.substr(cut + 2);
}

void ThrowEmptyRef(const std::type_info& type) {
    throw std::runtime_error("Ref<" + DemangledName(type.name()) + ">: the object is missing or destroyed");
}

}  // namespace engine
