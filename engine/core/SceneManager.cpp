/*
 * Keeps scene builders by index and replaces the active scene, at once in LoadScene or at the end
 * of a Step after LoadSceneAsync. Both ways release the survivors, destroy the old scene, build
 * the new one and then adopt the survivors. The scenes and the pending load live in one static
 * state. The last part holds the data and cache folders, with defaults taken from the environment.
 */
#include "engine/core/SceneManager.h"

#include <cstdlib>
#include <map>

namespace engine {
namespace {

struct Entry {
    std::string name;
    SceneManager::Builder build;
};

// A null op means that no load is pending. built holds the finished scene while its activation is
// held back.
struct Pending {
    int buildIndex = -1;
    std::shared_ptr<AsyncOperation> op;
    std::unique_ptr<Scene> built;
};

struct State {
    std::map<int, Entry> scenes;
    std::unique_ptr<Scene> active;
    Pending pending;
};

// Never destroyed: a scene still loaded when the process exits (a library calling exit() mid-frame) is
// left to the system rather than torn down after the statics its objects use are gone. Runners unload
// their scene before they return.
State& state() {
    static State* s = new State;
    return *s;
}

std::unique_ptr<Scene> Build(int buildIndex) {
    // Throws for an unknown index, so the loading functions check Has first.
    const Entry& e = state().scenes.at(buildIndex);
    auto scene = std::make_unique<Scene>(e.name, buildIndex);
    {
        // The inner block closes the scope before the return, so the new objects wake before
        // survivors are adopted.
        Scene::BuildScope scope(*scene);
        e.build(*scene);
    }
    return scene;
}

} // namespace

void SceneManager::Register(int buildIndex, std::string name, Builder build) {
    state().scenes[buildIndex] = Entry{std::move(name), std::move(build)};
}

bool SceneManager::Has(int buildIndex) { return state().scenes.count(buildIndex) > 0; }

void SceneManager::Clear() {
    Unload();
    state().scenes.clear();
}

// Destroys the active scene immediately, so it must not be called from code running inside that
// scene's frame; LoadSceneAsync waits for the frame's end.
bool SceneManager::LoadScene(int buildIndex) {
    if (!Has(buildIndex)) return false;
    State& s = state();
    Scene::Carried carried = s.active ? s.active->ReleaseSurvivors() : Scene::Carried{};
    s.active.reset();
    // While the builder runs, Active() is null but Scene::Current() is already the new scene.
    s.active = Build(buildIndex);
    s.active->AdoptSurvivors(std::move(carried));
    return true;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    if (!Has(buildIndex)) return nullptr;
    State& s = state();
    // Replaces an earlier request, whose operation then never becomes done.
    s.pending = Pending{buildIndex, std::make_shared<AsyncOperation>(), nullptr};
    return s.pending.op;
}

Scene* SceneManager::Active() { return state().active.get(); }

void SceneManager::Step(float unscaledDelta) {
    State& s = state();
    if (s.active) s.active->Step(unscaledDelta);
    Pending& p = s.pending;
    if (!p.op) return;
    if (!p.built) {
        // The old scene goes before the new one is built, so that its static managers do not
        // outlive it inside the new scene.
        Scene::Carried carried = s.active ? s.active->ReleaseSurvivors() : Scene::Carried{};
        s.active.reset();
        p.built = Build(p.buildIndex);
        p.built->AdoptSurvivors(std::move(carried));
        p.op->progress = 0.9f;
    }
    // If activation is held back, progress stays at 0.9 and no scene is active, so later calls run
    // no frame until the flag is set.
    if (p.op->allowSceneActivation) {
        s.active = std::move(p.built);
        p.op->progress = 1.0f;
        p.op->isDone = true;
        p = Pending{};
    }
}

void SceneManager::Unload() {
    State& s = state();
    s.pending = Pending{};
    if (s.active) s.active->NotifyApplicationQuit();
    s.active.reset();
}

namespace {
std::string& dataPath() {
    // Evaluated once, on first use. An empty variable counts as unset, and the last resort is
    // relative to the working directory.
    static std::string p = [] {
        if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/holdout";
        if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/holdout";
        return std::string(".holdout");
    }();
    return p;
}
std::string& cachePath() {
    static std::string p;
    return p;
}
} // namespace

const std::string& Application::DataPath() { return dataPath(); }
void Application::SetDataPath(std::string path) { dataPath() = std::move(path); }
const std::string& Application::CachePath() { return cachePath(); }
void Application::SetCachePath(std::string path) { cachePath() = std::move(path); }
// Reads the environment on each call and stores nothing; the result takes effect only through
// SetCachePath.
std::string Application::DefaultCachePath() {
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg) return std::string(xdg) + "/holdout";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.cache/holdout";
    return {};
}

} // namespace engine
