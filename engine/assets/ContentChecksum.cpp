/*
 * Walks a folder tree, gathers the relative paths of its .json files, sorts them and feeds each
 * path, byte count and file content into one running 64-bit hash, which is the result.
 */
#include "engine/assets/ContentChecksum.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace engine {
namespace {

void Mix(uint64_t& h, const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
}

} // namespace

uint64_t ContentChecksum(const std::filesystem::path& root) {
    std::vector<std::string> files;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".json")
            files.push_back(std::filesystem::relative(it->path(), root, ec).generic_string());
    // The order of directory iteration is unspecified, so unsorted names could give equal folders
    // different results.
    std::sort(files.begin(), files.end());
    uint64_t h = 14695981039346656037ull;
    for (const std::string& name : files) {
        // The extra byte is the string's terminating zero, which marks where the name ends.
        Mix(h, name.data(), name.size() + 1);
        std::ifstream in(root / name, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const uint64_t size = bytes.size();
        Mix(h, &size, sizeof size);
        Mix(h, bytes.data(), bytes.size());
    }
    return h;
}

} // namespace engine
