#pragma once
// Random input for robustness runs (--monkey): up to five fingers put down anywhere (on the screen, on
// its edges and off it), dragged, and lifted after very short or very long holds; fast taps on every
// button shown; keys pressed and let go. It draws from a generator of its own, seeded like the game, so
// the same seed gives the same session while the game's own draws stay the game's.
// Escape and the screenshot key are left alone: on the death screen Escape quits, and the other key writes files.
#include "engine/core/Object.h"
#include "engine/math/Vector.h"

#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace engine {
class RectTransform;
class Scene;
} // namespace engine

namespace Quarn::Bot {

class Monkey {
public:
    // Fingers of its own, clear of the mouse (0), the window's fingers and the autoplayer's.
    static constexpr int kFirstFinger = 20, kFingers = 5;

    explicit Monkey(uint64_t seed) : rng_(seed ^ 0x6d6f6e6b6579ull) {}

    // Once per frame, after Input::BeginFrame and before the scene steps.
    void Feed(engine::Scene* scene);

private:
    struct Finger {
        bool down = false;
        engine::Vector2 at;
        engine::Vector2 drift; // pixels a frame while held
        int liftIn = 0;        // frames until it is lifted
    };

    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    engine::Vector2 AnyPoint(engine::Vector2 screen);
    void TapAButton(engine::Scene& scene);
    void PressKeys();

    std::mt19937_64 rng_;
    std::array<Finger, kFingers> fingers_{};
    std::vector<engine::Ref<engine::RectTransform>> buttons_;
    int buttonsLookIn_ = 0;
    std::array<int, 32> keyHeldFor_{}; // frames left, per key
};

} // namespace Quarn::Bot
