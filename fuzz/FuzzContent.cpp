// Fuzzes one content file of the default level: each input replaces that file (named by
// $HOLDOUT_FUZZ_FILE, relative to the content folder, e.g. "items/guns.json") in a private copy of the
// content. Animator controllers, behaviour trees, sound banks and the item catalogue are read by their own
// loaders (fast); any other file by building the level and playing a few frames, exactly as the game
// loads it. Bad content must end in one ContentError; anything else (a crash, a sanitizer report, another
// exception) is a find.
#include "engine/assets/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/anim/AnimatorController.h"
#include "engine/audio/SoundBank.h"
#include "engine/bt/BehaviorTree.h"
#include "game/Ai/Creatures.h"
#include "game/Item/ItemCatalogue.h"
#include "game/Level/LevelBuilder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

fs::path target;
enum class Loader { Level, Animator, Tree, Sounds, Items } loader = Loader::Level;

Loader LoaderOf(const std::string& file) {
    if (file.rfind("anim/", 0) == 0) return Loader::Animator;
    if (file.rfind("bt/", 0) == 0) return Loader::Tree;
    if (file.rfind("sound/", 0) == 0) return Loader::Sounds;
    if (file.rfind("items/", 0) == 0) return Loader::Items;
    return Loader::Level;
}

void PlayLevel() {
    engine::Time::Reset();
    engine::Random::ClearScript();
    engine::Random::Seed(1);
    engine::Input::Reset();
    engine::Application::ResetQuit();
    engine::SceneManager::LoadScene(0);
    for (int frame = 0; frame < 3; ++frame) {
        engine::Input::BeginFrame();
        engine::SceneManager::Step(1.0f / 60.0f);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* file = std::getenv("HOLDOUT_FUZZ_FILE");
    const char* content = std::getenv("HOLDOUT_CONTENT");
    if (!file || !content) {
        std::fprintf(stderr, "fuzz_content: set HOLDOUT_CONTENT to the content folder and HOLDOUT_FUZZ_FILE to "
                             "the file to fuzz, relative to it\n");
        std::exit(2);
    }
    const fs::path copy = fs::temp_directory_path() / ("holdout_fuzz_" + std::to_string(getpid()));
    fs::remove_all(copy);
    fs::copy(content, copy, fs::copy_options::recursive);
    target = copy / file;
    if (!fs::is_regular_file(target)) {
        std::fprintf(stderr, "fuzz_content: there is no content file %s\n", file);
        std::exit(2);
    }
    engine::Content::SetRoot(copy);
    loader = LoaderOf(file);
    Quarn::Ai::RegisterAiContent();
    engine::SceneManager::Register(0, "Level", [](engine::Scene& s) { Quarn::Level::BuildLevelFile(s); });
    engine::Log::SetStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::ofstream(target, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                     static_cast<std::streamsize>(size));
    try {
        switch (loader) {
        case Loader::Animator:
            engine::AnimatorController::Load(engine::LoadJsonFile(target));
            break;
        case Loader::Tree:
            engine::bt::BehaviorTreeAsset::Load(engine::LoadJsonFile(target));
            break;
        case Loader::Sounds:
            engine::SoundBank().LoadFile(target);
            break;
        case Loader::Items:
            Quarn::Item::ItemCatalogue::LoadFolder(target.parent_path());
            break;
        case Loader::Level:
            PlayLevel();
            break;
        }
    } catch (const engine::ContentError&) {
    }
    engine::SceneManager::Unload();
    return 0;
}
