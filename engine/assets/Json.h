#pragma once
// Reading JSON content with validation. Every read names where it is (file and JSON path), so that a
// wrong value fails with one message: "content/items/guns.json: $.guns[2].clip: expected a whole number
// of at least 1, got -3".
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

class ContentError : public std::runtime_error {
public:
    ContentError(std::string file, std::string path, std::string problem);
    const std::string& file() const { return file_; }
    const std::string& path() const { return path_; }
    const std::string& problem() const { return problem_; }

private:
    std::string file_, path_, problem_;
};

// A view of one JSON value together with where it sits.
class JsonNode {
public:
    JsonNode(const nlohmann::json& value, std::string file, std::string path = "$");

    const nlohmann::json& raw() const { return *value_; }
    const std::string& file() const { return *file_; }
    const std::string& path() const { return path_; }

    bool IsObject() const { return value_->is_object(); }
    bool IsArray() const { return value_->is_array(); }
    bool Has(std::string_view key) const;
    size_t Size() const;

    // A required member (fails when absent), an array element, each element of an array.
    JsonNode operator[](std::string_view key) const;
    JsonNode At(size_t index) const;
    std::vector<JsonNode> Elements() const;
    // Members of an object, in file order.
    std::vector<std::pair<std::string, JsonNode>> Members() const;

    // Typed reads of this value.
    std::string AsString() const;
    bool AsBool() const;
    int AsInt(int min = std::numeric_limits<int>::min(), int max = std::numeric_limits<int>::max()) const;
    float AsFloat(float min = -std::numeric_limits<float>::infinity(),
                  float max = std::numeric_limits<float>::infinity()) const;
    Vector2 AsVector2() const;
    Vector3 AsVector3() const;
    // "#RRGGBB", "#RRGGBBAA" or [r, g, b(, a)] in 0..1.
    Color AsColor() const;
    // The string must be one of `choices`; returns its index.
    int AsChoice(const std::vector<std::string_view>& choices) const;

    // Members: required, and optional with a default.
    std::string String(std::string_view key) const { return (*this)[key].AsString(); }
    std::string String(std::string_view key, std::string def) const;
    bool Bool(std::string_view key) const { return (*this)[key].AsBool(); }
    bool Bool(std::string_view key, bool def) const;
    int Int(std::string_view key, int min = std::numeric_limits<int>::min(),
            int max = std::numeric_limits<int>::max()) const {
        return (*this)[key].AsInt(min, max);
    }
    int IntOr(std::string_view key, int def, int min = std::numeric_limits<int>::min(),
              int max = std::numeric_limits<int>::max()) const;
    float Float(std::string_view key, float min = -std::numeric_limits<float>::infinity(),
                float max = std::numeric_limits<float>::infinity()) const {
        return (*this)[key].AsFloat(min, max);
    }
    float FloatOr(std::string_view key, float def, float min = -std::numeric_limits<float>::infinity(),
                  float max = std::numeric_limits<float>::infinity()) const;
    Vector3 Vec3(std::string_view key) const { return (*this)[key].AsVector3(); }
    Vector3 Vec3Or(std::string_view key, Vector3 def) const;
    Color ColorOr(std::string_view key, Color def) const;

    [[noreturn]] void Fail(const std::string& problem) const;

private:
    std::string Describe() const;

    const nlohmann::json* value_;
    std::shared_ptr<const std::string> file_;
    std::string path_;
    std::shared_ptr<const nlohmann::json> owner_;  // keeps a loaded document alive

    friend JsonNode LoadJsonFile(const std::filesystem::path& file, const std::string& shownAs);
};

// Parses a file; a missing or malformed file is a ContentError naming it (and the line of a syntax error).
// `shownAs` is the name used in messages (defaults to the path).
JsonNode LoadJsonFile(const std::filesystem::path& file, const std::string& shownAs = {});

// The content folder: set by --content, else $HOLDOUT_CONTENT, else found beside the executable or the
// working directory.
class Content {
public:
    static void SetRoot(std::filesystem::path root);
    static const std::filesystem::path& Root();
    // Finds the default content folder from the executable's location; false when there is none.
    static bool Locate(const std::filesystem::path& executable);
    static JsonNode Load(const std::string& relative);
    static bool Exists(const std::string& relative);
};

} // namespace engine
