#pragma once
// Test helpers: a scene that steps frames with a chosen frame time, captured debug-log lines and a
// scripted random source.
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace testing_support {

// Collects every debug-log line written while it lives; keeps them off stderr.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    const std::vector<std::string>& Lines() const { return lines_; }
    bool Contains(std::string_view text) const;
    size_t Count(std::string_view line) const;
    void Clear() { lines_.clear(); }

private:
    int sink_;
    std::vector<std::string> lines_;
};

// A fresh scene, time and random source per test.
class SceneFixture : public ::testing::Test {
protected:
    SceneFixture();
    ~SceneFixture() override;

    engine::Scene& scene() { return *scene_; }
    engine::GameObject& Create(const std::string& name, engine::Transform* parent = nullptr) {
        return scene_->CreateObject(name, parent);
    }
    // Runs frames of `dt` seconds each.
    void Step(int frames = 1, float dt = 1.0f / 60.0f);
    // Runs frames of `dt` until at least `seconds` of real time have passed.
    void RunFor(float seconds, float dt = 1.0f / 60.0f);

    LogCapture log;

private:
    std::unique_ptr<engine::Scene> scene_;
};

} // namespace testing_support
