#include "engine/assets/Json.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace engine {

ContentError::ContentError(std::string file, std::string path, std::string problem)
    : std::runtime_error(file + ": " + path + ": " + problem), file_(std::move(file)), path_(std::move(path)),
      problem_(std::move(problem)) {}

JsonNode::JsonNode(const nlohmann::json& value, std::string file, std::string path)
    : value_(&value), file_(std::make_shared<const std::string>(std::move(file))), path_(std::move(path)) {}

void JsonNode::Fail(const std::string& problem) const { throw ContentError(*file_, path_, problem); }

std::string JsonNode::Describe() const {
    std::string s = value_->dump();
    if (s.size() > 40) s = s.substr(0, 37) + "...";
    return s;
}

bool JsonNode::Has(std::string_view key) const {
    return value_->is_object() && value_->contains(std::string(key));
}

size_t JsonNode::Size() const { return value_->is_array() || value_->is_object() ? value_->size() : 0; }

JsonNode JsonNode::operator[](std::string_view key) const {
    if (!value_->is_object()) Fail("expected an object, got " + Describe());
    auto it = value_->find(std::string(key));
    if (it == value_->end()) Fail("missing field \"" + std::string(key) + "\"");
    JsonNode child = *this;
    child.value_ = &*it;
    child.path_ = path_ + "." + std::string(key);
    return child;
}

JsonNode JsonNode::At(size_t index) const {
    if (!value_->is_array()) Fail("expected an array, got " + Describe());
    if (index >= value_->size()) Fail("expected at least " + std::to_string(index + 1) + " elements");
    JsonNode child = *this;
    child.value_ = &(*value_)[index];
    child.path_ = path_ + "[" + std::to_string(index) + "]";
    return child;
}

std::vector<JsonNode> JsonNode::Elements() const {
    if (!value_->is_array()) Fail("expected an array, got " + Describe());
    std::vector<JsonNode> out;
    out.reserve(value_->size());
    for (size_t i = 0; i < value_->size(); ++i) out.push_back(At(i));
    return out;
}

std::vector<std::pair<std::string, JsonNode>> JsonNode::Members() const {
    if (!value_->is_object()) Fail("expected an object, got " + Describe());
    std::vector<std::pair<std::string, JsonNode>> out;
    for (auto it = value_->begin(); it != value_->end(); ++it) out.emplace_back(it.key(), (*this)[it.key()]);
    return out;
}

std::string JsonNode::AsString() const {
    if (!value_->is_string()) Fail("expected a string, got " + Describe());
    return value_->get<std::string>();
}

bool JsonNode::AsBool() const {
    if (!value_->is_boolean()) Fail("expected true or false, got " + Describe());
    return value_->get<bool>();
}

int JsonNode::AsInt(int min, int max) const {
    if (!value_->is_number_integer()) Fail("expected a whole number, got " + Describe());
    long long v = value_->get<long long>();
    if (v < min || v > max) {
        std::string range = min == std::numeric_limits<int>::min()   ? "at most " + std::to_string(max)
                            : max == std::numeric_limits<int>::max() ? "at least " + std::to_string(min)
                                                                      : "from " + std::to_string(min) + " to " +
                                                                            std::to_string(max);
        Fail("expected a whole number " + (range.rfind("from", 0) == 0 ? range : "of " + range) + ", got " + Describe());
    }
    return static_cast<int>(v);
}

float JsonNode::AsFloat(float min, float max) const {
    if (!value_->is_number()) Fail("expected a number, got " + Describe());
    double v = value_->get<double>();
    if (v < min || v > max) {
        std::ostringstream range;
        if (std::isinf(min))
            range << "at most " << max;
        else if (std::isinf(max))
            range << "at least " << min;
        else
            range << "from " << min << " to " << max;
        Fail("expected a number " + (range.str().rfind("from", 0) == 0 ? range.str() : "of " + range.str()) + ", got " + Describe());
    }
    return static_cast<float>(v);
}

Vector2 JsonNode::AsVector2() const {
    if (!value_->is_array() || value_->size() != 2) Fail("expected [x, y], got " + Describe());
    return {At(0).AsFloat(), At(1).AsFloat()};
}

Vector3 JsonNode::AsVector3() const {
    if (!value_->is_array() || value_->size() != 3) Fail("expected [x, y, z], got " + Describe());
    return {At(0).AsFloat(), At(1).AsFloat(), At(2).AsFloat()};
}

Color JsonNode::AsColor() const {
    if (value_->is_string()) {
        std::string s = value_->get<std::string>();
        bool hex = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                   s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
        if (!hex) Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got " + Describe());
        auto byte = [&](size_t at) { return std::stoi(s.substr(at, 2), nullptr, 16) / 255.0f; };
        return {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
    }
    if (value_->is_array() && (value_->size() == 3 || value_->size() == 4)) {
        Color c{At(0).AsFloat(0, 1), At(1).AsFloat(0, 1), At(2).AsFloat(0, 1), 1.0f};
        if (value_->size() == 4) c.a = At(3).AsFloat(0, 1);
        return c;
    }
    Fail("expected a colour \"#RRGGBB\" or [r, g, b, a], got " + Describe());
}

int JsonNode::AsChoice(const std::vector<std::string_view>& choices) const {
    std::string s = AsString();
    for (size_t i = 0; i < choices.size(); ++i)
        if (choices[i] == s) return static_cast<int>(i);
    std::string list;
    for (size_t i = 0; i < choices.size(); ++i) list += (i ? ", " : "") + std::string(choices[i]);
    Fail("expected one of " + list + ", got " + Describe());
}

std::string JsonNode::String(std::string_view key, std::string def) const {
    return Has(key) ? (*this)[key].AsString() : def;
}
bool JsonNode::Bool(std::string_view key, bool def) const { return Has(key) ? (*this)[key].AsBool() : def; }
int JsonNode::IntOr(std::string_view key, int def, int min, int max) const {
    return Has(key) ? (*this)[key].AsInt(min, max) : def;
}
float JsonNode::FloatOr(std::string_view key, float def, float min, float max) const {
    return Has(key) ? (*this)[key].AsFloat(min, max) : def;
}
Vector3 JsonNode::Vec3Or(std::string_view key, Vector3 def) const {
    return Has(key) ? (*this)[key].AsVector3() : def;
}
Color JsonNode::ColorOr(std::string_view key, Color def) const { return Has(key) ? (*this)[key].AsColor() : def; }

JsonNode LoadJsonFile(const std::filesystem::path& file, const std::string& shownAs) {
    std::string name = shownAs.empty() ? file.string() : shownAs;
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ContentError(name, "$", "cannot open the file");
    std::stringstream buffer;
    buffer << in.rdbuf();
    auto doc = std::make_shared<nlohmann::json>();
    try {
        *doc = nlohmann::json::parse(buffer.str());
    } catch (const nlohmann::json::parse_error& e) {
        // e.byte is the offset of the problem; turn it into a line number.
        std::string text = buffer.str();
        size_t upto = std::min<size_t>(e.byte, text.size());
        int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(upto), '\n'));
        throw ContentError(name, "line " + std::to_string(line), "not valid JSON");
    }
    JsonNode node(*doc, name);
    node.owner_ = doc;
    return node;
}

namespace {
std::filesystem::path& root() {
    static std::filesystem::path r = "content";
    return r;
}
bool looksLikeContent(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_directory(p, ec) && std::filesystem::exists(p / "level", ec);
}
} // namespace

void Content::SetRoot(std::filesystem::path r) { root() = std::move(r); }
const std::filesystem::path& Content::Root() { return root(); }

bool Content::Locate(const std::filesystem::path& executable) {
    if (const char* env = std::getenv("HOLDOUT_CONTENT"); env && *env) {
        SetRoot(env);
        return looksLikeContent(env);
    }
    std::error_code ec;
    std::filesystem::path exeDir = std::filesystem::weakly_canonical(executable, ec).parent_path();
    for (std::filesystem::path dir = exeDir; !dir.empty(); dir = dir.parent_path()) {
        if (looksLikeContent(dir / "content")) {
            SetRoot(dir / "content");
            return true;
        }
        if (dir == dir.parent_path()) break;
    }
    if (looksLikeContent("content")) {
        SetRoot("content");
        return true;
    }
    return false;
}

JsonNode Content::Load(const std::string& relative) {
    return LoadJsonFile(root() / relative, (root() / relative).string());
}

bool Content::Exists(const std::string& relative) {
    std::error_code ec;
    return std::filesystem::exists(root() / relative, ec);
}

} // namespace engine
