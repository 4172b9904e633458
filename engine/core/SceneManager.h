#pragma once
// Scenes by build index, the active scene, and loading with an asynchronous step.
#include "engine/core/Scene.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {

// Progress of a scene load. The new scene is built one frame after the request and becomes active at
// the end of that frame when allowSceneActivation is set.
struct AsyncOperation {
    float progress = 0;
    bool isDone = false;
    bool allowSceneActivation = true;
};

class SceneManager {
public:
    using Builder = std::function<void(Scene&)>;

    static void Register(int buildIndex, std::string name, Builder build);
    static bool Has(int buildIndex);
    static void Clear();

    // Builds the scene now and makes it active, replacing the current one. False for an unknown index.
    static bool LoadScene(int buildIndex);
    // Starts loading; null for an unknown index.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);

    static Scene* Active();
    // Runs one frame of the active scene, then carries out a pending load. A load moves the objects marked
    // to survive it (DontDestroyOnLoad) into the new scene.
    static void Step(float unscaledDelta);
    // The game is over: the active scene's components are told the application quits, then it goes.
    static void Unload();
};

class Application {
public:
    static void Quit() { quitRequested_ = true; }
    static bool QuitRequested() { return quitRequested_; }
    static void ResetQuit() { quitRequested_ = false; }
    // Folder for the player's files (settings, screenshots).
    static const std::string& DataPath();
    static void SetDataPath(std::string path);
    // Folder for files the game makes for itself and can make again (the navigation's built tiles).
    // Empty, the default, keeps none: the game sets it (DefaultCachePath), tests leave it or give their own.
    static const std::string& CachePath();
    static void SetCachePath(std::string path);
    // The user's cache folder for the game: $XDG_CACHE_HOME/holdout, else ~/.cache/holdout; empty when
    // neither is known.
    static std::string DefaultCachePath();
    static int TargetFrameRate() { return targetFrameRate_; }
    static void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

private:
    static inline bool quitRequested_ = false;
    static inline int targetFrameRate_ = 60;
};

} // namespace engine
