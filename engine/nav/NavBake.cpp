/*
 * Stores baked navigation tiles in a file and reads them back only when they were made for the
 * same key. Write puts a header before a payload: for each tile a layer count and its
 * size-prefixed layers, then a mesh tile count and the size-prefixed mesh tiles. Read walks the
 * same layout, so a change to it must be made in both, with kFileFormat raised to turn older files
 * stale. Read checks the header and checksum before parsing, then every count and size as it goes.
 * Numbers are stored in the machine's own byte order.
 */
#include "engine/nav/NavBake.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#if defined(__unix__) || defined(__APPLE__)
#include <unistd.h>
#endif

namespace engine::navbake {
namespace {

constexpr char kMagic[8] = {'H', 'O', 'L', 'D', 'N', 'A', 'V', 'B'};
// The layout of the file itself; what the layers are made from is in the key.
constexpr uint32_t kFileFormat = 2;
// Larger than any level's layers; a bigger file is damaged, not read.
constexpr uintmax_t kMaxFileSize = uintmax_t{1} << 30;

struct FileHeader {
    char magic[8];
    uint32_t format;
    uint32_t tileCount;
    uint64_t key;
    uint64_t payloadSize;
    uint64_t payloadChecksum;
};
// The struct is written and read as raw bytes, so padding would become part of the file: 8 + 4 + 4
// + 8 + 8 + 8 = 40 leaves none.
static_assert(sizeof(FileHeader) == 40);

// Each step can be undone (the multipliers are odd), so different inputs never give the same
// output.
uint64_t Mix(uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ull;
    x ^= x >> 33;
    return x;
}

uint64_t PayloadChecksum(const unsigned char* data, size_t size) {
    Checksum sum;
    sum.Add(data, size);
    return sum.Value();
}

// Copied rather than read through a cast pointer, because p may be unaligned: after a 5-byte
// layer, the next size starts at an odd offset.
uint32_t ReadU32(const unsigned char* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void AppendU32(std::vector<unsigned char>& out, uint32_t v) {
    const auto* p = reinterpret_cast<const unsigned char*>(&v);
    out.insert(out.end(), p, p + sizeof v);
}

} // namespace

// The result depends on how the data is split into calls, since a tail shorter than 8 bytes is
// padded and mixed at the end of each call. Adding 12 bytes at once mixes a full word and a 4-byte
// tail; adding 4 and then 8 mixes the tail first. Sums to be compared need the same splits, or
// splits at multiples of 8.
void Checksum::Add(const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    length_ += size;
    for (; size >= 8; p += 8, size -= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        h_ = (h_ ^ (w * 0x87c37b91114253d5ull)) * 0x4cf5ad432745937full;
        h_ = (h_ << 29) | (h_ >> 35);
    }
    if (size > 0) {
        // Zeroed first, so the bytes the tail does not fill are defined.
        uint64_t w = 0;
        std::memcpy(&w, p, size);
        h_ = (h_ ^ ((w + size) * 0x87c37b91114253d5ull)) * 0x4cf5ad432745937full;
        h_ = (h_ << 29) | (h_ >> 35);
    }
}

uint64_t Checksum::Value() const { return Mix(h_ ^ Mix(length_)); }

ReadResult Read(const std::filesystem::path& file, uint64_t key, int tileCount, int maxLayers, int maxMeshTiles) {
    ReadResult r;
    auto damaged = [&](std::string problem) {
        r.status = ReadStatus::Damaged;
        r.problem = std::move(problem);
        r.bytes.clear();
        r.tiles.clear();
        return std::move(r);
    };
    std::error_code ec;
    const uintmax_t fileSize = std::filesystem::file_size(file, ec);
    if (ec) return r; // missing (or not a file one can read the size of): built and written afresh
    // Also keeps the subtraction of the header's size further down from wrapping.
    if (fileSize < sizeof(FileHeader)) return damaged("shorter than its header");
    if (fileSize > kMaxFileSize) return damaged("larger than any level's tiles");
    std::ifstream in(file, std::ios::binary);
    FileHeader header{};
    if (!in.read(reinterpret_cast<char*>(&header), sizeof header)) return damaged("its header cannot be read");
    if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0) return damaged("not a file of baked tiles");
    // An intact file made for something else is stale, not damaged, so the caller can tell the two
    // apart. This comes before the payload is read, which spares loading a file that would be
    // dropped.
    if (header.format != kFileFormat || header.key != key || header.tileCount != static_cast<uint32_t>(tileCount)) {
        r.status = ReadStatus::Stale;
        r.problem = "made from other geometry, settings or code";
        return r;
    }
    // Checked before the resize, so a wrong payloadSize cannot ask for more memory than the file's
    // own length.
    if (header.payloadSize != fileSize - sizeof header)
        return damaged("its length does not match its header (cut short or added to)");
    r.bytes.resize(static_cast<size_t>(header.payloadSize));
    if (!in.read(reinterpret_cast<char*>(r.bytes.data()), static_cast<std::streamsize>(r.bytes.size())))
        return damaged("its contents cannot be read");
    if (PayloadChecksum(r.bytes.data(), r.bytes.size()) != header.payloadChecksum)
        return damaged("its contents fail their checksum");

    const unsigned char* p = r.bytes.data();
    const unsigned char* end = p + r.bytes.size();
    // A tile without layers keeps its empty entry, so the index stays the tile's number.
    r.tiles.resize(static_cast<size_t>(tileCount));
    for (int t = 0; t < tileCount; ++t) {
        if (end - p < 4) return damaged("tile " + std::to_string(t) + " is missing");
        const uint32_t layers = ReadU32(p);
        p += 4;
        if (layers > static_cast<uint32_t>(maxLayers))
            return damaged("tile " + std::to_string(t) + " claims " + std::to_string(layers) + " layers");
        for (uint32_t l = 0; l < layers; ++l) {
            if (end - p < 4) return damaged("tile " + std::to_string(t) + " is cut short");
            const uint32_t size = ReadU32(p);
            p += 4;
            // Comparing with the bytes left avoids forming a pointer past the end. kMaxFileSize
            // keeps that remainder within 32 bits, and the size within an int.
            if (size == 0 || size > static_cast<uint32_t>(end - p))
                return damaged("tile " + std::to_string(t) + " has a layer of a wrong size");
            // The entry points into r.bytes and copies nothing, so that buffer must outlive the
            // tiles and must not be resized after this.
            r.tiles[static_cast<size_t>(t)].push_back({p, static_cast<int>(size)});
            p += size;
        }
    }
    if (end - p < 4) return damaged("the mesh tiles are missing");
    const uint32_t meshTiles = ReadU32(p);
    p += 4;
    if (meshTiles > static_cast<uint32_t>(maxMeshTiles))
        return damaged("it claims " + std::to_string(meshTiles) + " mesh tiles");
    for (uint32_t m = 0; m < meshTiles; ++m) {
        if (end - p < 4) return damaged("mesh tile " + std::to_string(m) + " is cut short");
        const uint32_t size = ReadU32(p);
        p += 4;
        if (size == 0 || size > static_cast<uint32_t>(end - p))
            return damaged("mesh tile " + std::to_string(m) + " has a wrong size");
        r.meshTiles.push_back({p, static_cast<int>(size)});
        p += size;
    }
    if (p != end) return damaged("there are bytes after the last tile");
    r.status = ReadStatus::Read;
    return r;
}

// Layers and mesh tiles must not be empty: Read takes a size of 0 as damage and rejects the whole
// file.
bool Write(const std::filesystem::path& file, uint64_t key, const TileLayerBytes& tiles,
           const std::vector<LayerBytes>& meshTiles, std::string& error) {
    std::vector<unsigned char> payload;
    for (const auto& tile : tiles) {
        AppendU32(payload, static_cast<uint32_t>(tile.size()));
        for (const LayerBytes& layer : tile) {
            AppendU32(payload, static_cast<uint32_t>(layer.size));
            payload.insert(payload.end(), layer.data, layer.data + layer.size);
        }
    }
    AppendU32(payload, static_cast<uint32_t>(meshTiles.size()));
    for (const LayerBytes& tile : meshTiles) {
        AppendU32(payload, static_cast<uint32_t>(tile.size));
        payload.insert(payload.end(), tile.data, tile.data + tile.size);
    }
    FileHeader header{};
    std::memcpy(header.magic, kMagic, sizeof kMagic);
    header.format = kFileFormat;
    header.tileCount = static_cast<uint32_t>(tiles.size());
    header.key = key;
    header.payloadSize = payload.size();
    header.payloadChecksum = PayloadChecksum(payload.data(), payload.size());

    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    // ec is still clear when the file has no parent folder, so a bare file name passes.
    if (ec) {
        error = "cannot make the folder " + file.parent_path().string() + ": " + ec.message();
        return false;
    }
    // A name of this writer's own, so that two games writing at once never mix their bytes.
    static std::atomic<unsigned> serial{0};
    long pid = 0;
#if defined(__unix__) || defined(__APPLE__)
    pid = static_cast<long>(getpid());
#endif
    // Written beside the target under another name and renamed once complete, so a failed write
    // leaves the previous file as it was. Staying in the same folder also keeps the rename within
    // one file system.
    std::filesystem::path temp = file;
    temp += ".tmp" + std::to_string(pid) + "-" + std::to_string(serial++);
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&header), sizeof header);
        out.write(reinterpret_cast<const char*>(payload.data()), static_cast<std::streamsize>(payload.size()));
        // Closed before the test because buffered bytes may reach the disk only now. The one check
        // then covers a failed open, write or flush.
        out.close();
        if (!out) {
            std::filesystem::remove(temp, ec);
            error = "cannot write " + temp.string();
            return false;
        }
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        // The message is built first, since the remove below overwrites ec.
        error = "cannot put " + temp.string() + " in place: " + ec.message();
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

} // namespace engine::navbake
