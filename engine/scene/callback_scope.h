#pragma once
// Marks an engine callback as running. While a callback of an object runs, an immediate destroy
// of that object, or an immediate scene load or creation, waits for the end of the frame's phase:
// the code still on the stack would otherwise run on freed memory.
namespace engine {

class Object;

namespace detail {

class CallbackScope {
  public:
    // `context` may be null (a callback of no object); `what` names the callback ("Update").
    CallbackScope(const Object* context, const char* what);
    ~CallbackScope();
    CallbackScope(const CallbackScope&) = delete;
    CallbackScope& operator=(const CallbackScope&) = delete;

  private:
    bool pushed_ = false;
};

}  // namespace detail

}  // namespace engine
