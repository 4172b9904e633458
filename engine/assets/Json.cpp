/*
 * Turns JSON text into nodes that know their file and path, and throws a ContentError at the first
 * value that breaks a rule. ParseJson runs the parser with a callback that follows the path and
 * refuses bad input, then hands out a root node owning the document. Nodes derived from it share
 * that ownership and one read log, which the accessors fill and CheckAllRead compares with the
 * whole document. An open ContentCheck collects the parsed documents of its thread, so Finish must
 * come after the loaders have done their reads. Content resolves relative names against one
 * process-wide root folder.
 */
#include "engine/assets/Json.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <unordered_set>

namespace engine {

namespace {

// Longest file name and JSON path a message shows, and the bytes a string may hold at all.
constexpr size_t kShownFile = 160;
constexpr size_t kShownPath = 200;
constexpr size_t kMaxStringBytes = 64u << 10;

// Cuts a text for a message, at a character boundary, marking the cut.
std::string Cut(std::string s, size_t max) {
    if (s.size() <= max) return s;
    // Three bytes are set aside for the dots: with max 40, a 50-byte ASCII text keeps 37 bytes and
    // ends up exactly 40 long. The loop below moves back over UTF-8 continuation bytes, so the
    // result may be a little shorter.
    size_t at = max > 3 ? max - 3 : 0;
    while (at > 0 && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) --at;
    s.resize(at);
    s.append("...");
    return s;
}

// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx): a two-byte letter such as C3
// A9 adds one, not two.
size_t CountChars(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// Writes at most about `limit` characters of a value: stops descending once the text is long enough,
// so the depth it reaches is bounded by the limit too.
void DumpBounded(const nlohmann::json& v, std::string& out, size_t limit) {
    if (out.size() > limit) return;
    if (v.is_object()) {
        out += '{';
        bool first = true;
        for (auto it = v.begin(); it != v.end() && out.size() <= limit; ++it) {
            if (!first) out += ',';
            first = false;
            // The key goes through a json value so that quotes and control characters in it come
            // out escaped.
            out += nlohmann::json(Cut(it.key(), limit)).dump() + ':';
            DumpBounded(*it, out, limit);
        }
        out += '}';
    } else if (v.is_array()) {
        out += '[';
        bool first = true;
        for (auto it = v.begin(); it != v.end() && out.size() <= limit; ++it) {
            if (!first) out += ',';
            first = false;
            DumpBounded(*it, out, limit);
        }
        out += ']';
    } else if (v.is_string()) {
        const std::string& text = v.get_ref<const std::string&>();
        out += nlohmann::json(text.size() > limit ? text.substr(0, limit + 1) : text).dump();
    } else {
        out += v.dump();
    }
}

} // namespace

// The base class is built first and copies its arguments, so the moves in the member initialisers
// can't empty a string that the message still needs. The problem text is kept at full length; only
// file and path are cut.
ContentError::ContentError(std::string file, std::string path, std::string problem)
    : std::runtime_error(Cut(file, kShownFile) + ": " + Cut(path, kShownPath) + ": " + problem),
      file_(Cut(std::move(file), kShownFile)), path_(Cut(std::move(path), kShownPath)), problem_(std::move(problem)) {}

// What of a document has been read: the members read (by their value) and the subtrees read whole.
struct JsonNode::ReadLog {
    const nlohmann::json* root = nullptr;
    std::string rootPath;
    // Both sets hold addresses, so a document must not be changed or moved while nodes still log
    // reads of it.
    std::unordered_set<const nlohmann::json*> read, whole;
};

JsonNode::JsonNode(const nlohmann::json& value, std::string file, std::string path)
    : value_(&value), file_(std::make_shared<const std::string>(std::move(file))), path_(std::move(path)),
      log_(std::make_shared<ReadLog>()) {
    log_->root = &value;
    log_->rootPath = path_;
}

// Copying the node carries over the file name, the owner and the log. A child therefore keeps a
// parsed document alive by itself, and its reads count for the whole document.
JsonNode JsonNode::Child(const nlohmann::json& value, std::string path) const {
    JsonNode child = *this;
    child.value_ = &value;
    child.path_ = std::move(path);
    return child;
}

const nlohmann::json& JsonNode::raw() const {
    log_->whole.insert(value_);
    return *value_;
}

void JsonNode::Fail(const std::string& problem) const { throw ContentError(*file_, path_, problem); }

std::string JsonNode::Describe() const {
    std::string s;
    // The dump can overshoot its limit by a key or a closing bracket, so the result is cut once
    // more.
    DumpBounded(*value_, s, 40);
    return Cut(std::move(s), 40);
}

void JsonNode::Accept(std::initializer_list<std::string_view> members) const {
    if (!value_->is_object()) Fail("expected an object, got " + Describe());
    for (auto it = value_->begin(); it != value_->end(); ++it) {
        if (std::find(members.begin(), members.end(), it.key()) == members.end()) {
            std::string known;
            for (std::string_view m : members) known += (known.empty() ? "" : ", ") + std::string(m);
            // Failing through a child makes the error's path end in the unknown member instead of
            // the object around it.
            Child(*it, path_ + "." + it.key()).Fail("unknown member \"" + it.key() + "\" (expected " +
                                                   Cut(known, 200) + ")");
        }
        // Only the member itself is marked. If it holds an object, the members of that object
        // still need their own reads or their own Accept.
        log_->read.insert(&*it);
    }
}

// Walks from the document's root, whichever node it is called on, using an explicit stack instead
// of recursion. A member missing from the log throws; array elements are not looked up, since At
// logs nothing, but objects inside them are examined like the others.
void JsonNode::CheckAllRead() const {
    const ReadLog& log = *log_;
    // Every node met, with where it hangs, so that a path is put together only for the member reported.
    struct Node {
        const nlohmann::json* value;
        int32_t parent;         // -1 for the root
        const std::string* key; // a member's name, or nullptr for an element
        size_t index;           // an element's place
    };
    std::vector<Node> nodes{{log.root, -1, nullptr, 0}};
    auto pathOf = [&](int32_t node) {
        std::vector<int32_t> chain;
        // Climbs from the node to the root, which sits at index 0 and ends the loop. The chain is
        // then read backwards: element 2 under member guns gives "$.guns[2]".
        for (int32_t n = node; n > 0; n = nodes[static_cast<size_t>(n)].parent) chain.push_back(n);
        std::string path = log.rootPath;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const Node& n = nodes[static_cast<size_t>(*it)];
            path += n.key ? "." + *n.key : "[" + std::to_string(n.index) + "]";
        }
        return path;
    };
    std::vector<int32_t> pending{0};
    while (!pending.empty()) {
        const int32_t node = pending.back();
        pending.pop_back();
        // The pointer is copied out because the push_back calls below may reallocate nodes.
        const nlohmann::json* value = nodes[static_cast<size_t>(node)].value;
        // A subtree handed out by raw() is skipped whole, as its reads can't be followed.
        if (log.whole.contains(value)) continue;
        const size_t first = nodes.size();
        if (value->is_object()) {
            for (auto it = value->begin(); it != value->end(); ++it) {
                if (!log.read.contains(&*it))
                    throw ContentError(*file_, pathOf(node) + "." + it.key(), "unknown member \"" + it.key() + "\"");
                nodes.push_back({&*it, node, &it.key(), 0});
            }
        } else if (value->is_array()) {
            for (size_t i = 0; i < value->size(); ++i)
                nodes.push_back({&(*value)[i], node, nullptr, i});
        }
        // Depth first in file order: the first unknown member found is the first in the file.
        for (size_t k = nodes.size(); k > first; --k)
            pending.push_back(static_cast<int32_t>(k - 1));
    }
}

// A member that is present but null counts as present, so the readers with a default fail on its
// type instead of returning the default. Asking does not mark the member as read.
bool JsonNode::Has(std::string_view key) const {
    return value_->is_object() && value_->contains(std::string(key));
}

// Scalars give 0 here, whereas the library's own size() reports 1 for a number or a string.
size_t JsonNode::Size() const { return value_->is_array() || value_->is_object() ? value_->size() : 0; }

JsonNode JsonNode::operator[](std::string_view key) const {
    if (!value_->is_object()) Fail("expected an object, got " + Describe());
    auto it = value_->find(std::string(key));
    if (it == value_->end()) Fail("missing field \"" + std::string(key) + "\"");
    // Logged before any typed read, so a member counts as read even if the caller only inspects
    // its type.
    log_->read.insert(&*it);
    return Child(*it, path_ + "." + std::string(key));
}

JsonNode JsonNode::At(size_t index) const {
    if (!value_->is_array()) Fail("expected an array, got " + Describe());
    // The message speaks of a count, not an index: asking for index 2 of a two-element array says
    // "expected at least 3 elements".
    if (index >= value_->size()) Fail("expected at least " + std::to_string(index + 1) + " elements");
    return Child((*value_)[index], path_ + "[" + std::to_string(index) + "]");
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
    // Going through operator[] is what logs each member and gives it its path.
    for (auto it = value_->begin(); it != value_->end(); ++it) out.emplace_back(it.key(), (*this)[it.key()]);
    return out;
}

std::string JsonNode::AsString(size_t maxChars) const {
    if (!value_->is_string()) Fail("expected a string, got " + Describe());
    const std::string& s = value_->get_ref<const std::string&>();
    // A text never has more characters than bytes, so the count is needed only when the bytes
    // exceed the limit. With a limit of 256, 150 two-byte letters take 300 bytes and still pass.
    if (s.size() > maxChars && CountChars(s) > maxChars)
        Fail("expected a text of at most " + std::to_string(maxChars) + " characters, got " +
             std::to_string(CountChars(s)));
    return s;
}

bool JsonNode::AsBool() const {
    if (!value_->is_boolean()) Fail("expected true or false, got " + Describe());
    return value_->get<bool>();
}

int JsonNode::AsInt(int min, int max) const {
    // A number written with a fraction or exponent, such as 3.0, is stored as floating point and
    // refused here even if its value is whole.
    if (!value_->is_number_integer()) Fail("expected a whole number, got " + Describe());
    // Unsigned values beyond a long long are out of every int range.
    const bool huge = value_->is_number_unsigned() && value_->get<unsigned long long>() > (1ull << 62);
    const long long v = huge ? std::numeric_limits<long long>::max() : value_->get<long long>();
    if (v < min || v > max) {
        // The reader's own bounds are left out of the message when the field names only one side.
        const bool noMin = min <= -kMaxWhole, noMax = max >= kMaxWhole;
        // A minimum of 1 with the default maximum reads "at least 1"; with both bounds at their
        // defaults, or both set by the caller, the full "from ... to ..." form is used.
        std::string range = noMin && !noMax   ? "at most " + std::to_string(max)
                            : noMax && !noMin ? "at least " + std::to_string(min)
                                                                      : "from " + std::to_string(min) + " to " +
                                                                            std::to_string(max);
        Fail("expected a whole number " + (range.rfind("from", 0) == 0 ? range : "of " + range) + ", got " + Describe());
    }
    // The value lies between two ints by now, so the cast loses nothing.
    return static_cast<int>(v);
}

float JsonNode::AsFloat(float min, float max) const {
    if (!value_->is_number()) Fail("expected a number, got " + Describe());
    const double v = value_->get<double>();
    // Infinite bounds from a caller are pulled in to the finite float range, which keeps the final
    // narrowing from overflowing.
    min = std::max(min, -std::numeric_limits<float>::max());
    max = std::min(max, std::numeric_limits<float>::max());
    // The comparison is made in double, before rounding: 1.0000000001 fails a maximum of 1
    // although it would round to 1.0f. NaN compares false with both bounds, hence the separate
    // finiteness test.
    if (!std::isfinite(v) || v < min || v > max) {
        std::ostringstream range;
        const bool noMin = min <= -kMaxMagnitude, noMax = max >= kMaxMagnitude;
        if (noMin && !noMax)
            range << "at most " << max;
        else if (noMax && !noMin)
            range << "at least " << min;
        else
            range << "from " << min << " to " << max;
        Fail("expected a number " + (range.str().rfind("from", 0) == 0 ? range.str() : "of " + range.str()) + ", got " + Describe());
    }
    return static_cast<float>(v);
}

Vector2 JsonNode::AsVector2() const {
    if (!value_->is_array() || value_->size() != 2) Fail("expected [x, y], got " + Describe());
    // Elements of a braced list are evaluated left to right, so the first bad component is the one
    // reported.
    return {At(0).AsFloat(), At(1).AsFloat()};
}

Vector3 JsonNode::AsVector3() const {
    if (!value_->is_array() || value_->size() != 3) Fail("expected [x, y, z], got " + Describe());
    return {At(0).AsFloat(), At(1).AsFloat(), At(2).AsFloat()};
}

Vector3 JsonNode::AsVector3(float min, float max) const {
    if (!value_->is_array() || value_->size() != 3) Fail("expected [x, y, z], got " + Describe());
    return {At(0).AsFloat(min, max), At(1).AsFloat(min, max), At(2).AsFloat(min, max)};
}

Color JsonNode::AsColor() const {
    if (value_->is_string()) {
        std::string s = value_->get<std::string>();
        // The digits are checked up front because stoi would accept a sign or stop early at a
        // stray character.
        bool hex = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                   s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
        if (!hex) Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got " + Describe());
        // Maps two hex digits to 0..1: "#FF8000" gives 1, 128/255 (about 0.502) and 0, with alpha
        // 1 since there is no fourth pair.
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

// The result is a position in the list, so reordering the choices changes what callers get. If a
// choice is listed twice, the first place wins.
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
std::string JsonNode::TextOr(std::string_view key, std::string def, size_t maxChars) const {
    return Has(key) ? (*this)[key].AsString(maxChars) : def;
}
bool JsonNode::Bool(std::string_view key, bool def) const { return Has(key) ? (*this)[key].AsBool() : def; }
// The default is returned as given, without a check against min and max; the same holds for
// FloatOr.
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

namespace {
// The innermost open check of this thread. The outer ones are reached through outer_, and parses
// on other threads don't see it.
thread_local ContentCheck* currentCheck = nullptr;

// Follows the parse to know the JSON path of the value at hand, and refuses what the rules refuse.
class StrictParse {
public:
    explicit StrictParse(std::string name) : name_(std::move(name)) {}

    // Keeps one frame per open container. Refusals leave by exception, so the callback itself
    // never asks the parser to drop a value.
    bool operator()(int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
        using E = nlohmann::json::parse_event_t;
        switch (event) {
        case E::object_start:
        case E::array_start:
            // A container is also an element of the array around it, so it is counted before its
            // own frame is pushed and before a refusal needs the path.
            Element();
            // The root opens at depth 0, so 64 nested containers pass and the 65th is refused.
            if (depth >= kMaxDepth)
                Refuse(Path(false), "nested deeper than " + std::to_string(kMaxDepth) + " levels");
            // The index starts at -1 so that the first element moves it to 0.
            frames_.push_back({event == E::array_start, -1, {}, {}});
            break;
        case E::object_end:
        case E::array_end:
            frames_.pop_back();
            break;
        case E::key: {
            Frame& f = frames_.back();
            // Stored before the checks, so that their error paths name this key.
            f.key = parsed.get<std::string>();
            if (f.key.size() > kMaxKey)
                Refuse(Path(false), "a key longer than " + std::to_string(kMaxKey) + " bytes");
            // The set belongs to one object, so the same key may occur in different objects.
            // Without this check the parser would quietly keep just one of the values.
            if (!f.keys.insert(f.key).second) Refuse(Path(false), "the key \"" + f.key + "\" appears twice");
            break;
        }
        case E::value:
            Element();
            if (parsed.is_string() && parsed.get_ref<const std::string&>().size() > kMaxStringBytes)
                Refuse(Path(false), "a text longer than " + std::to_string(kMaxStringBytes) + " bytes");
            break;
        }
        return true;
    }

    // The path of the value being parsed; `next`: of the one the parser is at but has not handed over.
    std::string Path(bool next) const {
        std::string path = "$";
        for (size_t i = 0; i < frames_.size(); ++i) {
            const Frame& f = frames_[i];
            if (f.array) {
                path.append(1, '[');
                // An out-of-range number is thrown before the callback hears of it, so the index
                // still points at the previous element. For [1, 1e999] it is 0, and adding 1 names
                // the second element, $[1].
                path.append(std::to_string(f.index + (next && i + 1 == frames_.size() ? 1 : 0)));
                path.append(1, ']');
            } else if (!f.key.empty() || i + 1 < frames_.size() || next) {
                path.append(1, '.');
                path.append(f.key);
            }
        }
        return path;
    }

private:
    struct Frame {
        bool array;
        long index;
        std::string key;
        std::set<std::string> keys;
    };
    void Element() {
        // Values inside an object need no counting, as the key event has already placed them.
        if (!frames_.empty() && frames_.back().array) ++frames_.back().index;
    }
    [[noreturn]] void Refuse(const std::string& path, const std::string& problem) const {
        throw ContentError(name_, path, problem);
    }

    std::string name_;
    std::vector<Frame> frames_;
};
} // namespace

JsonNode ParseJson(std::string_view text, const std::string& shownAs) {
    auto doc = std::make_shared<nlohmann::json>();
    // The parser holds its callback by value, so it gets a reference wrapper; the handlers below
    // ask this same object for the path. A ContentError thrown from it is not a library exception
    // and passes them untouched.
    StrictParse strict(shownAs);
    try {
        *doc = nlohmann::json::parse(text, std::ref(strict));
    } catch (const nlohmann::json::parse_error& e) {
        // e.byte is the offset of the problem; turn it into a line number.
        size_t upto = std::min<size_t>(e.byte, text.size());
        int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(upto), '\n'));
        throw ContentError(shownAs, "line " + std::to_string(line), "not valid JSON");
    } catch (const nlohmann::json::out_of_range&) {
        // The one range error of a parse: a number beyond a double's range.
        throw ContentError(shownAs, strict.Path(true), "a number beyond the range of a double");
    } catch (const nlohmann::json::exception&) {
        throw ContentError(shownAs, strict.Path(true), "not valid JSON");
    }
    JsonNode node(*doc, shownAs);
    // The constructor only borrows its value; setting the owner here, before any copy is made,
    // lets every node derived from this one keep the document alive.
    node.owner_ = doc;
    // The copy shares the log, so reads made later through the returned node are visible to
    // Finish. A text that failed to parse is not recorded.
    if (currentCheck) currentCheck->documents_.push_back(node);
    for (ContentCheck* c = currentCheck; c; c = c->outer_) c->loaded_.push_back(shownAs);
    return node;
}

JsonNode LoadJsonFile(const std::filesystem::path& file, const std::string& shownAs) {
    std::string name = shownAs.empty() ? file.string() : shownAs;
    std::error_code ec;
    // Tested first because opening a folder as a stream succeeds on some platforms.
    if (std::filesystem::is_directory(file, ec)) throw ContentError(name, "$", "a folder, not a file");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ContentError(name, "$", "cannot open the file");
    const auto size = std::filesystem::file_size(file, ec);
    // Checked before the content is read into memory.
    if (!ec && size > kMaxFileBytes)
        throw ContentError(name, "$", "larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB");
    std::stringstream buffer;
    buffer << in.rdbuf();
    return ParseJson(buffer.str(), name);
}

// Open checks form a stack through outer_, so they must be destroyed in reverse order of creation,
// on the thread that made them.
ContentCheck::ContentCheck() : outer_(currentCheck) { currentCheck = this; }
// Leaving the scope checks nothing; only Finish does. Unwinding after a failed load therefore
// raises no second error.
ContentCheck::~ContentCheck() { currentCheck = outer_; }

void ContentCheck::Finish() {
    // Taken out of the member first, so that the scope is empty even when a check throws.
    std::vector<JsonNode> documents = std::move(documents_);
    documents_.clear();
    for (const JsonNode& d : documents) d.CheckAllRead();
}

namespace {
// A function-local static is built on first use, so the root is usable during static
// initialisation. Until it is set, it is relative to the working directory.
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
// This refers to the one stored path, so a later SetRoot changes what a held reference shows.
const std::filesystem::path& Content::Root() { return root(); }

// Tries the environment variable, then the folders from the executable upwards, then the working
// directory. If the last two find nothing, the root stays as it was.
bool Content::Locate(const std::filesystem::path& executable) {
    if (const char* env = std::getenv("HOLDOUT_CONTENT"); env && *env) {
        // A non-empty variable is final: the root is set even if the folder doesn't look like
        // content, and the result only reports whether it does.
        SetRoot(env);
        return looksLikeContent(env);
    }
    std::error_code ec;
    std::filesystem::path exeDir = std::filesystem::weakly_canonical(executable, ec).parent_path();
    // For /opt/game/bin/app this tries /opt/game/bin/content, /opt/game/content, /opt/content and
    // /content.
    for (std::filesystem::path dir = exeDir; !dir.empty(); dir = dir.parent_path()) {
        if (looksLikeContent(dir / "content")) {
            SetRoot(dir / "content");
            return true;
        }
        // The top folder is its own parent, so the loop would never end without this.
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
    // With an error code passed in, a failed lookup gives false instead of throwing.
    return std::filesystem::exists(root() / relative, ec);
}

} // namespace engine
