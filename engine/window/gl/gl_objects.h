#pragma once
// Owners of OpenGL object names, and shader programs with their uniforms. Need a current context.
#include <epoxy/gl.h>

#include <string>
#include <string_view>
#include <unordered_map>

namespace engine::gl {

enum class ObjectKind { Buffer, VertexArray, Texture, Framebuffer, Renderbuffer };

class Object {
  public:
    Object() = default;
    explicit Object(ObjectKind kind);
    ~Object() { Reset(); }
    Object(Object&& other) noexcept : kind_(other.kind_), id_(other.id_) { other.id_ = 0; }
    Object& operator=(Object&& other) noexcept;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    GLuint id() const { return id_; }
    explicit operator bool() const { return id_ != 0; }
    void Reset();

  private:
    ObjectKind kind_ = ObjectKind::Buffer;
    GLuint id_ = 0;
};

class Program {
  public:
    // Compiles and links; throws std::runtime_error with the driver's log when it fails.
    Program(std::string_view name, const char* vertexSource, const char* fragmentSource);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    void Use() const { glUseProgram(id_); }
    // -1 for a uniform the program does not use (the driver dropped it).
    GLint Uniform(const char* name);

  private:
    GLuint id_ = 0;
    std::unordered_map<std::string, GLint> uniforms_;
};

}  // namespace engine::gl
