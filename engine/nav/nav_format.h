#pragma once
// Private to engine/nav: the serialised graph. Little-endian throughout:
//   "SDNV", u32 version (1), u32 tile count,
//   navigation mesh parameters: f32 origin[3], f32 tile width, f32 tile depth, i32 max tiles, i32 max
//   polygons, tile cache parameters: f32 origin[3], f32 cell size, f32 cell height, i32 tile width and depth
//   in cells,
//     f32 agent height, f32 agent radius, f32 agent climb, f32 max simplification error, i32 max tiles,
//   then per tile: u32 size, the Detour tile-cache layer (header and run-length packed body).
// Tiles are rebuilt into the navigation mesh at load, so obstacles can cut them at run time.
#include <DetourNavMesh.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>

#include <cstdint>
#include <span>
#include <vector>

namespace engine::detail {

struct NavGraphData {
    dtNavMeshParams mesh{};
    dtTileCacheParams cache{};
    std::vector<std::vector<uint8_t>> tiles;
};

std::vector<uint8_t> WriteNavGraph(const NavGraphData& data);
// Throws std::invalid_argument for data that is not a graph of this format.
NavGraphData ReadNavGraph(std::span<const uint8_t> bytes);

// Packs tile layers with a byte run-length code: their areas and connections repeat a lot.
struct RunLengthCompressor : dtTileCacheCompressor {
    int maxCompressedSize(int bufferSize) override;
    dtStatus compress(const unsigned char* buffer, int bufferSize, unsigned char* compressed,
                      int maxCompressedSize, int* compressedSize) override;
    dtStatus decompress(const unsigned char* compressed, int compressedSize, unsigned char* buffer,
                        int maxBufferSize, int* bufferSize) override;
};

// Baked walkable cells are area 0 with flag 1 (the walkable area mask).
struct WalkableAreaProcess : dtTileCacheMeshProcess {
    void process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) override;
};

}  // namespace engine::detail
