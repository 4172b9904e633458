#pragma once
// The built tile layers of a navigation mesh and the mesh tiles made of them, kept in a file between
// runs so that a level built again from the same input reads them back instead of building them. The file carries a key (a checksum of
// everything the layers are made from) and a checksum of its own contents: a file whose key differs is
// stale, one that is short, long or fails its checksum is damaged, and either is built again.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

namespace engine::navbake {

// A 64-bit checksum of bytes, word by word; the same bytes give the same value on any run.
class Checksum {
public:
    void Add(const void* data, size_t size);
    template <class T>
    void Add(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        Add(&value, sizeof value);
    }
    uint64_t Value() const;

private:
    uint64_t h_ = 0x9e3779b97f4a7c15ull;
    uint64_t length_ = 0;
};

// A layer's bytes as the mesh keeps them; each tile has up to a few.
struct LayerBytes {
    const unsigned char* data = nullptr;
    int size = 0;
};
using TileLayerBytes = std::vector<std::vector<LayerBytes>>;

enum class ReadStatus { Read, Missing, Stale, Damaged };

struct ReadResult {
    ReadStatus status = ReadStatus::Missing;
    std::string problem; // what is wrong with a stale or damaged file
    // The file's payload; the layers of `tiles` and the mesh tiles point into it.
    std::vector<unsigned char> bytes;
    TileLayerBytes tiles;
    std::vector<LayerBytes> meshTiles;
};

// Reads `file` made for `key`, holding `tileCount` tiles of at most `maxLayers` layers each, then at
// most `maxMeshTiles` mesh tiles.
ReadResult Read(const std::filesystem::path& file, uint64_t key, int tileCount, int maxLayers, int maxMeshTiles);

// Writes the layers and the mesh tiles for `key` to `file` (its folder is made), through a file of its
// own renamed into place, so that a reader never sees half a file. False, with `error` set, when it
// cannot be written.
bool Write(const std::filesystem::path& file, uint64_t key, const TileLayerBytes& tiles,
           const std::vector<LayerBytes>& meshTiles, std::string& error);

} // namespace engine::navbake
