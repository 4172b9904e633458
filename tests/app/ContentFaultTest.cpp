// Every content format against every kind of bad input: the game must stop before its first frame with
// one message naming the file and the JSON path (status 1), never crash, hang or play on quietly. Each
// row breaks one value of one file of a copy of the content and starts the game on it.
#include "tests/support/RunProgram.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using holdout::test::RunResult;

// One file of each format the game reads.
const char* const kFormats[] = {
    "anim/agent.json",       "bt/enemy.json",      "creatures/raptor.json", "creatures/ui/labels.json",
    "items/guns.json",       "level/default.json", "pickups/pickups.json",  "player/player.json",
    "sound/effects.json",    "ui/hud.json",        "ui/sprites.json",       "waves/default.json",
};

enum class Fault { Overflow, OutOfRange, Unknown, Duplicate, Deep, LongText };
const char* Name(Fault f) {
    switch (f) {
    case Fault::Overflow: return "Overflow";
    case Fault::OutOfRange: return "OutOfRange";
    case Fault::Unknown: return "Unknown";
    case Fault::Duplicate: return "Duplicate";
    case Fault::Deep: return "Deep";
    case Fault::LongText: return "LongText";
    }
    return "?";
}

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The first value that `wanted` accepts, depth first in key order (as the reader walks it), and its path.
struct Found {
    nlohmann::json* value;
    std::string path;
};
template <class Wanted>
std::optional<Found> First(nlohmann::json& v, const std::string& path, Wanted wanted, bool isMember = false) {
    if (wanted(v, isMember)) return Found{&v, path};
    if (v.is_object())
        for (auto it = v.begin(); it != v.end(); ++it)
            if (auto f = First(*it, path + "." + it.key(), wanted, true)) return f;
    if (v.is_array())
        for (size_t i = 0; i < v.size(); ++i)
            if (auto f = First(v[i], path + "[" + std::to_string(i) + "]", wanted)) return f;
    return std::nullopt;
}

struct Row {
    const char* file;
    Fault fault;
};

std::string RowName(const testing::TestParamInfo<Row>& info) {
    std::string name = std::string(info.param.file) + "_" + Name(info.param.fault);
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

class ContentFault : public testing::TestWithParam<Row> {
protected:
    void SetUp() override {
        dir_ = fs::path(testing::TempDir()) / ("content_fault_" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::copy(HOLDOUT_CONTENT_DIR, dir_, fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Writes the broken file and returns the path of the broken value, as a message names it.
    std::string Break(const Row& row) {
        const fs::path file = dir_ / row.file;
        nlohmann::json doc = nlohmann::json::parse(ReadFile(file));
        const std::string mark = "\"@@MARK@@\"";
        std::string replacement;
        std::optional<Found> at;
        auto number = [](const nlohmann::json& v, bool) { return v.is_number() && !v.is_boolean(); };
        auto text = [](const nlohmann::json& v, bool member) { return member && v.is_string(); };
        auto object = [](const nlohmann::json& v, bool) { return v.is_object(); };
        switch (row.fault) {
        case Fault::Overflow:
            at = First(doc, "$", number);
            replacement = "1e400";
            break;
        case Fault::OutOfRange:
            at = First(doc, "$", number);
            replacement = "3e9";
            break;
        case Fault::Deep:
            at = First(doc, "$", number);
            replacement = std::string(100, '[') + "1" + std::string(100, ']');
            break;
        case Fault::LongText:
            at = First(doc, "$", text);
            replacement = "\"" + std::string(5000, 'x') + "\"";
            break;
        case Fault::Unknown:
            at = First(doc, "$", object);
            (*at->value)["zzUnknownMember"] = 1;
            at->path += ".zzUnknownMember";
            break;
        case Fault::Duplicate:
            at = First(doc, "$", object);
            (*at->value)["zzTwice"] = "@@MARK@@";
            at->path += ".zzTwice";
            replacement = "1, \"zzTwice\": 2";
            break;
        }
        EXPECT_TRUE(at.has_value()) << row.file << " has nothing to break that way";
        if (!at) return {};
        if (row.fault != Fault::Unknown && row.fault != Fault::Duplicate) *at->value = "@@MARK@@";
        std::string out = doc.dump(1);
        if (!replacement.empty()) out.replace(out.find(mark), mark.size(), replacement);
        std::ofstream(file, std::ios::trunc | std::ios::binary) << out;
        return at->path;
    }

    fs::path dir_;
};

TEST_P(ContentFault, StopsTheGameWithOneMessageNamingTheFileAndThePath) {
    const Row row = GetParam();
    const std::string path = Break(row);
    ASSERT_FALSE(path.empty());
    const RunResult r =
        holdout::test::RunProgram(std::string(HOLDOUT_BINARY) + " --headless --frames 1 --content " + dir_.string());
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out.substr(0, 300);
    // One line: the file, then the broken value's path (or a path inside it).
    const std::string where = std::string(row.file) + ": " + path;
    EXPECT_NE(r.err.find(where), std::string::npos) << "expected " << where << "\ngot " << r.err.substr(0, 400);
    EXPECT_LT(r.err.size(), 600u) << r.err.substr(0, 600);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err.substr(0, 600);
}

std::vector<Row> Rows() {
    std::vector<Row> rows;
    for (const char* file : kFormats)
        for (Fault f : {Fault::Overflow, Fault::OutOfRange, Fault::Unknown, Fault::Duplicate, Fault::Deep,
                        Fault::LongText})
            rows.push_back({file, f});
    return rows;
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, ContentFault, testing::ValuesIn(Rows()), RowName);

} // namespace
