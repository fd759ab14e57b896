/*
 * Ties the lifetime of OpenGL names to C++ objects and builds shader programs from source. An
 * Object's kind picks the matching glGen and glDelete call, and id 0 means it owns nothing, the
 * state that a move or Reset leaves behind. A Program compiles two stages, links them and then
 * answers uniform lookups from a map it fills on demand.
 */
#include "engine/window/gl/gl_objects.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace engine::gl {

Object::Object(ObjectKind kind) : kind_(kind) {
    switch (kind) {
        case ObjectKind::Buffer:
            glGenBuffers(1, &id_);
            break;
        case ObjectKind::VertexArray:
            glGenVertexArrays(1, &id_);
            break;
        case ObjectKind::Texture:
            glGenTextures(1, &id_);
            break;
        case ObjectKind::Framebuffer:
            glGenFramebuffers(1, &id_);
            break;
        case ObjectKind::Renderbuffer:
            glGenRenderbuffers(1, &id_);
            break;
    }
}

Object& Object::operator=(Object&& other) noexcept {
    if (this != &other) {
        // The old name goes first, while kind_ still says how to delete it. The other object's id
        // is then set to 0, so that its destructor does not delete the name that moved here.
        Reset();
        kind_ = other.kind_;
        id_ = other.id_;
        other.id_ = 0;
    }
    return *this;
}

void Object::Reset() {
    if (!id_) return;
    switch (kind_) {
        case ObjectKind::Buffer:
            glDeleteBuffers(1, &id_);
            break;
        case ObjectKind::VertexArray:
            glDeleteVertexArrays(1, &id_);
            break;
        case ObjectKind::Texture:
            glDeleteTextures(1, &id_);
            break;
        case ObjectKind::Framebuffer:
            glDeleteFramebuffers(1, &id_);
            break;
        case ObjectKind::Renderbuffer:
            glDeleteRenderbuffers(1, &id_);
            break;
    }
    id_ = 0;
}

namespace {

std::string InfoLog(GLuint object, bool program) {
    GLint length = 0;
    program ? glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length)
            : glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // The length counts the closing zero. At least one zeroed byte is kept, so an empty log still
    // gives a valid, empty string.
    std::vector<char> log(size_t(std::max(1, length)));
    program ? glGetProgramInfoLog(object, length, nullptr, log.data())
            : glGetShaderInfoLog(object, length, nullptr, log.data());
    return std::string(log.data());
}

GLuint Compile(std::string_view name, GLenum stage, const char* source) {
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // The log belongs to the shader and has to be read before the shader is deleted.
        const std::string log = InfoLog(shader, false);
        glDeleteShader(shader);
        throw std::runtime_error("shader " + std::string(name) +
                                 (stage == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
                                 " does not compile: " + log);
    }
    return shader;
}

}  // namespace

Program::Program(std::string_view name, const char* vertexSource, const char* fragmentSource) {
    const GLuint vs = Compile(name, GL_VERTEX_SHADER, vertexSource);
    GLuint fs = 0;
    // The vertex shader is a bare name with no owner, so it must be deleted by hand when the
    // fragment stage throws.
    try {
        fs = Compile(name, GL_FRAGMENT_SHADER, fragmentSource);
    } catch (...) {
        glDeleteShader(vs);
        throw;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, vs);
    glAttachShader(id_, fs);
    glLinkProgram(id_);
    // Still attached, the shaders are only marked for deletion here; OpenGL frees them when the
    // program goes.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (!ok) {
        const std::string log = InfoLog(id_, true);
        // The destructor does not run when a constructor throws, so the program is deleted here,
        // after its log is read.
        glDeleteProgram(id_);
        throw std::runtime_error("shader " + std::string(name) + " does not link: " + log);
    }
}

Program::~Program() {
    glDeleteProgram(id_);
}

GLint Program::Uniform(const char* name) {
    auto it = uniforms_.find(name);
    if (it != uniforms_.end()) return it->second;
    const GLint location = glGetUniformLocation(id_, name);
    // A location of -1 is stored too, so the driver is asked once per name even for uniforms it
    // dropped.
    uniforms_.emplace(name, location);
    return location;
}

}  // namespace engine::gl
