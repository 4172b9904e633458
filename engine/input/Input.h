#pragma once
// The input record of a frame: touches (the mouse is touch 0 on desktop) and keys. The window feeds
// it from real events; tests and the headless autoplayer feed it with scripted touches and keys.
#include "engine/math/Vector.h"

#include <cstdint>
#include <vector>

namespace engine {

class InputRecording;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;       // screen pixels, origin bottom-left
    Vector2 deltaPosition;  // movement since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

// ZoomIn / ZoomOut: the desktop's mouse wheel (back: the wider view, forward: the closer one).
enum class Key : uint8_t {
    Escape, Screenshot, W, A, S, D, Up, Down, Left, Right, Shift, Space, R, E, F, Q, Tab, ZoomIn, ZoomOut, Count
};

class Input {
public:
    static int touchCount() { return static_cast<int>(touches_.size()); }
    static const Touch& GetTouch(int index) { return touches_[static_cast<size_t>(index)]; }
    static const std::vector<Touch>& touches() { return touches_; }
    // Down this frame / held / released this frame.
    static bool GetKeyDown(Key k) { return keys_[static_cast<int>(k)] == State::Down; }
    static bool GetKey(Key k) { return keys_[static_cast<int>(k)] != State::Up && keys_[static_cast<int>(k)] != State::Released; }
    static bool GetKeyUp(Key k) { return keys_[static_cast<int>(k)] == State::Released; }
    static Vector2 screenSize() { return screenSize_; }

    // Feeding (window, headless autoplayer, tests). Call BeginFrame once per frame before the scene
    // steps: it ages last frame's phases (Began → Stationary, Ended touches removed, key edges cleared).
    static void BeginFrame();
    static void TouchDown(int fingerId, Vector2 position);
    static void TouchMove(int fingerId, Vector2 position);
    static void TouchUp(int fingerId, Vector2 position);
    static void KeyDown(Key k);
    static void KeyUp(Key k);
    static void SetScreenSize(Vector2 size);
    static void Reset();
    // Every feed from now on is also added to `recording` (null: stop recording). A screen size is
    // recorded only when it changes.
    static void RecordTo(InputRecording* recording) { recording_ = recording; }

private:
    enum class State : uint8_t { Up, Down, Held, Released };
    static inline std::vector<Touch> touches_;
    static inline State keys_[static_cast<int>(Key::Count)] = {};
    static inline Vector2 screenSize_{1280, 720};
    static inline InputRecording* recording_ = nullptr;
};

} // namespace engine
