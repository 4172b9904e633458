/*
 * Gives each test a new scene with time, random numbers and layers put back to known values before
 * it is made, and gathers log lines through a sink while keeping them off stderr.
 */
#include "tests/support/SceneFixture.h"

#include "engine/core/Layers.h"

#include <algorithm>

namespace testing_support {

LogCapture::LogCapture() {
    engine::Log::SetStderr(false);
    // The sink keeps a pointer to this object, so the destructor must remove it.
    sink_ = engine::Log::AddSink([this](engine::Log::Level, std::string_view line) { lines_.emplace_back(line); });
}

LogCapture::~LogCapture() {
    engine::Log::RemoveSink(sink_);
    engine::Log::SetStderr(true);
}

bool LogCapture::Contains(std::string_view text) const {
    return std::any_of(lines_.begin(), lines_.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

size_t LogCapture::Count(std::string_view line) const {
    return static_cast<size_t>(std::count(lines_.begin(), lines_.end(), line));
}

SceneFixture::SceneFixture() {
    engine::Time::Reset();
    engine::Random::ClearScript();
    engine::Random::Seed(1);
    engine::Layers::ResetToDefaults();
    scene_ = std::make_unique<engine::Scene>("Test");
}

SceneFixture::~SceneFixture() {
    scene_.reset();
    engine::Random::ClearScript();
}

void SceneFixture::Step(int frames, float dt) {
    for (int i = 0; i < frames; ++i) scene_->Step(dt);
}

void SceneFixture::RunFor(float seconds, float dt) {
    // The microsecond taken off keeps rounding in the summed frame times from adding a frame.
    double end = engine::Time::RealTime() + seconds - 1e-6;
    while (engine::Time::RealTime() < end) scene_->Step(dt);
}

} // namespace testing_support
