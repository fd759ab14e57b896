#pragma once
// Meshes and textures on the GPU, uploaded on first use and again when their version moves;
// entries of objects nothing drew for a while are dropped (their objects may be gone).
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

#include "engine/render/mesh.h"
#include "engine/render/texture.h"
#include "engine/window/gl/gl_objects.h"

namespace engine::gl {

struct GpuMesh {
    Object vao{ObjectKind::VertexArray};
    Object vertices{ObjectKind::Buffer};
    Object indices{ObjectKind::Buffer};
    GLsizei indexCount = 0;
    uint64_t version = ~uint64_t(0);
    int64_t lastUsed = 0;
};

struct GpuTexture {
    Object texture{ObjectKind::Texture};
    uint64_t version = ~uint64_t(0);
    int64_t lastUsed = 0;
};

// Interleaved vertex: position, normal, uv, colour, lightmap uv.
inline constexpr int kVertexFloats = 14;

class GpuCache {
  public:
    GpuCache();

    // Marks the start of a frame (for dropping stale entries).
    void BeginFrame(int64_t frame);
    // The mesh ready to draw (uploaded if new or changed); nullptr for a mesh without triangles.
    const GpuMesh* MeshFor(const engine::Mesh& mesh);
    // The texture's GL name; a plain white texture for none, and a magenta checker (with one
    // warning naming it) for a texture that has no pixels.
    GLuint TextureFor(const engine::Texture* texture);

    // Meshes uploaded since the cache was made.
    int meshUploads() const { return meshUploads_; }

  private:
    void Upload(const engine::Mesh& mesh, GpuMesh& gpu);
    void Upload(const engine::Texture& texture, GpuTexture& gpu);
    void DropStale();

    std::unordered_map<uint64_t, GpuMesh> meshes_;
    std::unordered_map<uint64_t, GpuTexture> textures_;
    std::set<std::string> warned_;
    Object white_{ObjectKind::Texture};
    Object checker_{ObjectKind::Texture};
    int64_t frame_ = 0;
    int meshUploads_ = 0;
};

}  // namespace engine::gl
