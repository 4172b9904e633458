#pragma once
// Reading JSON content with validation. Every read names where it is (file and JSON path), so that a
// wrong value fails with one message: "content/items/guns.json: $.guns[2].clip: expected a whole number
// of at least 1, got -3".
//
// The reader is strict by default:
// - parsing refuses duplicate keys, numbers beyond a double's range, nesting deeper than kMaxDepth,
//   keys longer than kMaxKey bytes and files larger than kMaxFileBytes;
// - numbers are finite and, unless the loader names the field's own range, within +-kMaxMagnitude
//   (AsFloat) or +-kMaxWhole (AsInt), so no read value overflows an int later;
// - texts are at most kMaxText characters unless the loader names the field's own limit (Text);
// - every member of every object must be read: reads are logged per document, and CheckAllRead (or a
//   ContentCheck scope around a load) reports the first member nothing read as an unknown member.
//   Accept() declares an object's members up front instead (unknown ones fail at once). The level
//   builder checks every file the level loads this way before the first frame.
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

// Limits of the reader (see above).
inline constexpr int kMaxDepth = 64;
inline constexpr size_t kMaxKey = 256;
inline constexpr size_t kMaxText = 256;
inline constexpr size_t kMaxFileBytes = 16u << 20;
inline constexpr float kMaxMagnitude = 1e6f;
inline constexpr int kMaxWhole = 1'000'000'000;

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
    // A view of a value held elsewhere (the caller keeps it alive); it starts its own read log.
    JsonNode(const nlohmann::json& value, std::string file, std::string path = "$");

    // The value itself, for loaders that read it their own way: counts the whole subtree as read, so
    // such a loader checks its members itself.
    const nlohmann::json& raw() const;
    const std::string& file() const { return *file_; }
    const std::string& path() const { return path_; }

    bool IsObject() const { return value_->is_object(); }
    bool IsArray() const { return value_->is_array(); }
    bool Has(std::string_view key) const;
    size_t Size() const;

    bool IsString() const { return value_->is_string(); }
    bool IsNumber() const { return value_->is_number(); }
    // Declares the members this object accepts: any other member fails now ("unknown member"), and
    // the listed ones count as read (so a member read only in some cases needs no special care).
    void Accept(std::initializer_list<std::string_view> members) const;
    // Every member of every object in this node's document was read (or declared with Accept); the
    // first one that was not fails as an unknown member.
    void CheckAllRead() const;

    // A required member (fails when absent), an array element, each element of an array.
    JsonNode operator[](std::string_view key) const;
    JsonNode At(size_t index) const;
    std::vector<JsonNode> Elements() const;
    // Members of an object (each counts as read), in key order.
    std::vector<std::pair<std::string, JsonNode>> Members() const;

    // Typed reads of this value.
    // A text of at most `maxChars` characters (UTF-8 code points).
    std::string AsString(size_t maxChars = kMaxText) const;
    bool AsBool() const;
    int AsInt(int min = -kMaxWhole, int max = kMaxWhole) const;
    // Always finite and within a float's range, whatever the bounds.
    float AsFloat(float min = -kMaxMagnitude, float max = kMaxMagnitude) const;
    Vector2 AsVector2() const;
    Vector3 AsVector3() const;
    // Each component within [min, max] (sizes and scales: a positive minimum).
    Vector3 AsVector3(float min, float max) const;
    // "#RRGGBB", "#RRGGBBAA" or [r, g, b(, a)] in 0..1.
    Color AsColor() const;
    // The string must be one of `choices`; returns its index.
    int AsChoice(const std::vector<std::string_view>& choices) const;

    // Members: required, and optional with a default.
    std::string String(std::string_view key) const { return (*this)[key].AsString(); }
    std::string String(std::string_view key, std::string def) const;
    // Texts with their field's own length limit.
    std::string Text(std::string_view key, size_t maxChars) const { return (*this)[key].AsString(maxChars); }
    std::string TextOr(std::string_view key, std::string def, size_t maxChars) const;
    bool Bool(std::string_view key) const { return (*this)[key].AsBool(); }
    bool Bool(std::string_view key, bool def) const;
    int Int(std::string_view key, int min = -kMaxWhole, int max = kMaxWhole) const {
        return (*this)[key].AsInt(min, max);
    }
    int IntOr(std::string_view key, int def, int min = -kMaxWhole, int max = kMaxWhole) const;
    float Float(std::string_view key, float min = -kMaxMagnitude, float max = kMaxMagnitude) const {
        return (*this)[key].AsFloat(min, max);
    }
    float FloatOr(std::string_view key, float def, float min = -kMaxMagnitude, float max = kMaxMagnitude) const;
    Vector3 Vec3(std::string_view key) const { return (*this)[key].AsVector3(); }
    Vector3 Vec3Or(std::string_view key, Vector3 def) const;
    Color ColorOr(std::string_view key, Color def) const;

    [[noreturn]] void Fail(const std::string& problem) const;

    // A short description of the value for messages (never the whole of a large value).
    std::string Describe() const;

    struct ReadLog;

private:
    JsonNode Child(const nlohmann::json& value, std::string path) const;

    const nlohmann::json* value_;
    std::shared_ptr<const std::string> file_;
    std::string path_;
    std::shared_ptr<const nlohmann::json> owner_;  // keeps a loaded document alive
    std::shared_ptr<ReadLog> log_;                 // what of the document has been read

    friend JsonNode ParseJson(std::string_view text, const std::string& shownAs);
};

// Parses a text strictly (see the rules above); a malformed one is a ContentError naming `shownAs` and
// the line of a syntax error or the JSON path of a refused value. The document is owned by the node.
JsonNode ParseJson(std::string_view text, const std::string& shownAs);
// Parses a file the same way; a missing or malformed file is a ContentError naming it. `shownAs` is the
// name used in messages (defaults to the path).
JsonNode LoadJsonFile(const std::filesystem::path& file, const std::string& shownAs = {});

// Checks, when finished, that every document parsed on this thread while it was open had every member
// read (CheckAllRead), in the order they were loaded. Wrap a whole load in one: a level, a catalogue.
// Scopes nest; a document belongs to the innermost one.
class ContentCheck {
public:
    ContentCheck();
    ~ContentCheck();
    ContentCheck(const ContentCheck&) = delete;
    ContentCheck& operator=(const ContentCheck&) = delete;
    // Throws the first unknown member; the scope is empty afterwards.
    void Finish();
    // The names of the documents parsed while it was open, in inner scopes too, in load order (kept
    // after Finish).
    const std::vector<std::string>& Loaded() const { return loaded_; }

private:
    friend JsonNode ParseJson(std::string_view text, const std::string& shownAs);
    ContentCheck* outer_;
    std::vector<JsonNode> documents_;
    std::vector<std::string> loaded_;
};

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
