#pragma once
// Object: a name and a lifeline. Every engine object owns a slot in one engine-wide table; the
// slot's generation moves on when the object is destroyed, so every Ref to it reads as empty at
// once, also after the slot is reused by a newer object.
#include <cstdint>
#include <string>

namespace engine {

class Object;

namespace detail {

struct Handle {
    uint32_t index = 0;  // 0 is never a live slot
    uint32_t generation = 0;
};

// The slot table. Main thread only.
class Slots {
  public:
    static Handle Acquire(Object* object);
    static void Release(Handle handle);     // frees the slot for reuse
    static void Invalidate(Handle handle);  // marks the object destroyed; its refs read empty
    static Object* Resolve(Handle handle) {
        const Entry& e = table_[handle.index];
        return e.generation == handle.generation ? e.object : nullptr;
    }
    static size_t LiveCount();

    struct Entry {
        Object* object = nullptr;
        uint32_t generation = 1;
        uint32_t nextFree = 0;
    };

  private:
    // Points at the table's storage; before any object exists, at a lone sentinel entry.
    static Entry* table_;
};

void RequestDestroy(Object& object);

}  // namespace detail

class Object {
  public:
    explicit Object(std::string name = {});
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::string name;

    // False from the moment Destroy is called on it (or on its game object).
    bool IsAlive() const { return detail::Slots::Resolve(handle_) == this; }
    detail::Handle handle() const { return handle_; }
    uint64_t GetInstanceID() const { return (uint64_t(handle_.generation) << 32) | handle_.index; }

    // "name (Type)", the text form used in log lines.
    virtual std::string ToString() const;
    std::string TypeName() const;

    // Whether Destroy may end this object although it is in no scene (assets made in code).
    virtual bool DestroyableOutsideScenes() const { return false; }

  protected:
    // Called by the scene code when destruction is requested; refs empty from then on.
    void MarkDestroyed();
    friend class GameObject;
    friend class SceneManager;
    friend void detail::RequestDestroy(Object& object);

  private:
    detail::Handle handle_;
};

// Readable type name of a polymorphic object or a type, without namespaces.
std::string DemangledName(const char* mangled);

}  // namespace engine
