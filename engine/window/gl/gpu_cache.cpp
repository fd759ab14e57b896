/*
 * Keeps GL copies of meshes and textures in maps keyed by the source object's instance id. A
 * lookup stamps the entry with the current frame number and uploads again when the stored version
 * differs from the source's, so a changed object reaches the GPU the next time it is asked for.
 * BeginFrame sets that frame number and now and then erases entries with old stamps, so it has to
 * run before the frame's lookups.
 */
#include "engine/window/gl/gpu_cache.h"

#include <array>
#include <vector>

#include "engine/core/log.h"

namespace engine::gl {

namespace {

constexpr int64_t kStaleFrames = 600;

// Leaves the texture bound, which the constructor relies on to set the checker's wrap mode. GL's
// default minifying filter expects mipmaps, so without the nearest filters a texture with only
// level 0 would be incomplete.
void Fill(const Object& texture, int width, int height, const uint8_t* rgba) {
    glBindTexture(GL_TEXTURE_2D, texture.id());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

}  // namespace

GpuCache::GpuCache() {
    const std::array<uint8_t, 4> white{255, 255, 255, 255};
    Fill(white_, 1, 1, white.data());
    // 8 x 8 cells of magenta and black: a missing image is loud on screen.
    std::vector<uint8_t> checker(64 * 64 * 4);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Pixel (9, 3) lies in cell (1, 0), an odd sum, so it is black; (9, 9) lies in cell
            // (1, 1) and is magenta again.
            const bool on = ((x / 8) + (y / 8)) % 2 == 0;
            uint8_t* p = &checker[size_t(y * 64 + x) * 4];
            p[0] = on ? 255 : 0;
            p[1] = 0;
            p[2] = on ? 255 : 0;
            p[3] = 255;
        }
    Fill(checker_, 64, 64, checker.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

void GpuCache::BeginFrame(int64_t frame) {
    frame_ = frame;
    // An entry last used in frame 100 survives the sweep at 600 (100 < 0 fails) and goes at 720
    // (100 < 120).
    if (frame % 120 == 0) DropStale();
}

void GpuCache::DropStale() {
    std::erase_if(meshes_, [this](const auto& e) { return e.second.lastUsed < frame_ - kStaleFrames; });
    std::erase_if(textures_, [this](const auto& e) { return e.second.lastUsed < frame_ - kStaleFrames; });
}

// The pointer survives the adding of other meshes, since unordered_map does not move its elements,
// but not a sweep that erases the entry.
const GpuMesh* GpuCache::MeshFor(const engine::Mesh& mesh) {
    if (mesh.triangles().empty()) return nullptr;
    // A new entry starts with the largest uint64_t as its version, so the first lookup falls
    // through to Upload.
    GpuMesh& gpu = meshes_[mesh.GetInstanceID()];
    gpu.lastUsed = frame_;
    if (gpu.version != mesh.version()) Upload(mesh, gpu);
    return &gpu;
}

// An attribute array counts only when it has one element per vertex. Otherwise all vertices get a
// neutral value: zero uvs, white, or a zero normal, which the surface shader replaces with
// straight up.
void GpuCache::Upload(const engine::Mesh& mesh, GpuMesh& gpu) {
    const auto& positions = mesh.vertices();
    const auto& normals = mesh.normals();
    const auto& uvs = mesh.uv();
    const auto& uvs2 = mesh.uv2();
    const auto& colors = mesh.colors();
    const size_t n = positions.size();
    std::vector<float> data(n * kVertexFloats);
    for (size_t i = 0; i < n; ++i) {
        float* v = &data[i * kVertexFloats];
        const Vector3 p = positions[i];
        const Vector3 normal = normals.size() == n ? normals[i] : Vector3(0.0f);
        const Vector2 uv = uvs.size() == n ? uvs[i] : Vector2(0.0f);
        const Vector2 uv2 = uvs2.size() == n ? uvs2[i] : Vector2(0.0f);
        const Color c = colors.size() == n ? colors[i] : Color::white;
        const float values[kVertexFloats] = {p.x,  p.y, p.z, normal.x, normal.y, normal.z, uv.x,
                                             uv.y, c.r, c.g, c.b,      c.a,      uv2.x,    uv2.y};
        std::copy(std::begin(values), std::end(values), v);
    }
    const auto& triangles = mesh.triangles();
    std::vector<GLuint> indices(triangles.begin(), triangles.end());
    const GLenum usage = mesh.IsDynamic() ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;

    // The vertex array records the index buffer binding and the attribute layout, so it is bound
    // first and unbound before other code can bind buffers into it.
    glBindVertexArray(gpu.vao.id());
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertices.id());
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(), usage);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indices.id());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(GLuint)), indices.data(), usage);
    constexpr GLsizei stride = kVertexFloats * sizeof(float);
    const int sizes[5] = {3, 3, 2, 4, 2};
    size_t offset = 0;
    // The sizes follow the order of `values` above, giving offsets of 0, 3, 6, 8 and 12 floats in
    // a stride of 56 bytes.
    for (GLuint attribute = 0; attribute < 5; ++attribute) {
        glEnableVertexAttribArray(attribute);
        glVertexAttribPointer(attribute, sizes[attribute], GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offset * sizeof(float)));
        offset += size_t(sizes[attribute]);
    }
    glBindVertexArray(0);
    gpu.indexCount = GLsizei(indices.size());
    gpu.version = mesh.version();
    ++meshUploads_;
}

// An upload binds to the active texture unit, so callers select the unit before calling. Pixels
// are checked on each call, so a checkered texture changes to its image once it has one.
GLuint GpuCache::TextureFor(const engine::Texture* texture) {
    if (!texture) return white_.id();
    if (!texture->HasPixels()) {
        if (warned_.insert(texture->name).second)
            Log::Warning("texture '" + texture->name + "' has no image; it is drawn as a checker");
        return checker_.id();
    }
    GpuTexture& gpu = textures_[texture->GetInstanceID()];
    gpu.lastUsed = frame_;
    if (gpu.version != texture->version()) Upload(*texture, gpu);
    return gpu.texture.id();
}

void GpuCache::Upload(const engine::Texture& texture, GpuTexture& gpu) {
    glBindTexture(GL_TEXTURE_2D, gpu.texture.id());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.width(), texture.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texture.rawData().data());
    // The raw bytes always have four channels; the format says which ones count.
    if (texture.format() == TextureFormat::Alpha8) {
        // Samples as white with the stored alpha, so the tint alone gives the colour.
        const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_ALPHA};
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    } else if (texture.format() == TextureFormat::RGB24) {
        const GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ONE};
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    }
    const bool point = texture.filterMode == FilterMode::Point;
    GLint minFilter = point ? GL_NEAREST : GL_LINEAR;
    // Images read from files carry no mip flag, and drawn smaller without mips they shimmer.
    const bool mips = texture.mipChain() || (!point && texture.width() >= 8 && texture.height() >= 8);
    if (mips) {
        glGenerateMipmap(GL_TEXTURE_2D);
        // Only the minifying filter may name mip levels; the magnifying one below stays plain.
        minFilter = point ? GL_NEAREST_MIPMAP_NEAREST
                          : (texture.filterMode == FilterMode::Trilinear ? GL_LINEAR_MIPMAP_LINEAR
                                                                         : GL_LINEAR_MIPMAP_NEAREST);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
    const GLint wrap = texture.wrapMode == TextureWrapMode::Clamp    ? GL_CLAMP_TO_EDGE
                       : texture.wrapMode == TextureWrapMode::Mirror ? GL_MIRRORED_REPEAT
                                                                     : GL_REPEAT;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    gpu.version = texture.version();
}

}  // namespace engine::gl
