#pragma once
// A checksum of a content folder: its .json files' relative paths and bytes, in path order (64-bit
// FNV-1a). Two folders with the same checksum hold the same game data.
#include <cstdint>
#include <filesystem>

namespace engine {

uint64_t ContentChecksum(const std::filesystem::path& root);

} // namespace engine
