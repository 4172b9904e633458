// Every input the fuzzers found a fault with (scripts/fuzz.sh) is kept under fixtures/ and played here
// the way the game reads it: each must now end in the reader's one clear error, or load.
//   fixtures/content/<file>/<find>   replaces that content file; the level is built and played 3 frames
//   fixtures/settings/<find>         a settings file
//   fixtures/input_script/<find>     an input script
//   fixtures/replay/<find>           a recording of a game
#include "app/window/ScriptedInput.h"
#include "engine/assets/Json.h"
#include "engine/assets/Settings.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputRecording.h"
#include "game/Level/LevelBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The parent of the content folder is taken as the root of the tree: /p/content leads to
// /p/tests/fuzz/fixtures.
const fs::path kFixtures = fs::path(HOLDOUT_CONTENT_DIR).parent_path() / "tests" / "fuzz" / "fixtures";

// Binary mode keeps the find byte for byte. A file that can't be opened reads as an empty string,
// with no error.
std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A missing folder sets ec and gives an empty list, and a failed step ends the walk early, both
// without a throw. Sorting fixes the playing order, which directory iteration leaves open.
std::vector<fs::path> FilesUnder(const fs::path& dir) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file()) files.push_back(it->path());
    std::sort(files.begin(), files.end());
    return files;
}

TEST(FuzzFinds, EachKeptFindEndsInItsReadersOneErrorOrLoads) {
    const fs::path copy = fs::path(::testing::TempDir()) / ("holdout_fuzz_finds_" + std::to_string(getpid()));
    size_t played = 0;
    for (const fs::path& find : FilesUnder(kFixtures / "content")) {
        // The folder that holds a find carries the name of the content file it replaces:
        // content/ui/hud.json/x gives ui/hud.json.
        const fs::path file = fs::relative(find.parent_path(), kFixtures / "content");
        // Each find gets a fresh copy, or the file spoiled by the last one would still be in
        // place.
        fs::remove_all(copy);
        fs::copy(HOLDOUT_CONTENT_DIR, copy, fs::copy_options::recursive);
        // Without this, a find for a renamed file would be copied to a name nothing reads and
        // would pass untested.
        ASSERT_TRUE(fs::is_regular_file(copy / file)) << "no content file " << file << " for " << find;
        fs::copy_file(find, copy / file, fs::copy_options::overwrite_existing);
        engine::Content::SetRoot(copy);
        engine::SceneManager::Register(0, "Level", [](engine::Scene& s) { Quarn::Level::BuildLevelFile(s); });
        // Clock, random numbers and input start alike for each find, so its outcome doesn't hang
        // on those played before.
        engine::Time::Reset();
        engine::Random::Seed(1);
        engine::Input::Reset();
        // Only ContentError is caught, so an exception of another type fails the test.
        try {
            engine::SceneManager::LoadScene(0);
            for (int frame = 0; frame < 3; ++frame) {
                engine::Input::BeginFrame();
                engine::SceneManager::Step(1.0f / 60.0f);
            }
        } catch (const engine::ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(file.generic_string()), std::string::npos)
                << find << ": the error names another file: " << e.what();
        }
        engine::SceneManager::Unload();
        ++played;
    }
    fs::remove_all(copy);
    // Later tests in this process must read the real content again, as the copy is gone.
    engine::Content::SetRoot(HOLDOUT_CONTENT_DIR);

    for (const fs::path& find : FilesUnder(kFixtures / "settings")) try {
            ++played;
            engine::Settings::Parse(Read(find), find.string());
        } catch (const engine::ContentError&) {
        }
    for (const fs::path& find : FilesUnder(kFixtures / "input_script")) try {
            ++played;
            holdout::window::ScriptedInput::Parse(Read(find), find.string());
        } catch (const std::runtime_error&) {
        }
    for (const fs::path& find : FilesUnder(kFixtures / "replay")) try {
            ++played;
            engine::InputRecording::Parse(Read(find), find.string());
        } catch (const engine::RecordingError&) {
        }
    // FilesUnder answers a missing folder with an empty list, so without this check an absent
    // fixtures tree would pass.
    EXPECT_GT(played, 0u) << "the kept finds are missing from " << kFixtures;
}

} // namespace
