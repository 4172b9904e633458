/*
 * Holds the current frame's touches and keys as small state machines. BeginFrame ages what the
 * last frame left, then the feeding calls apply new events, and game code reads the result. Each
 * feeding call first notes its event in the recording, if one is set, so a replay can pass through
 * the same calls.
 */
#include "engine/input/Input.h"

#include "engine/input/InputRecording.h"

#include <algorithm>

namespace engine {

void Input::BeginFrame() {
    touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                  [](const Touch& t) {
                                      return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
                                  }),
                   touches_.end());
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    for (State& k : keys_) {
        // A key moves one step per frame: Down turns Held, Released turns Up, so each edge shows
        // for a single frame.
        if (k == State::Down) k = State::Held;
        if (k == State::Released) k = State::Up;
    }
}

namespace {
void Note(InputRecording* recording, RecordedEvent::Kind kind, int code, Vector2 value = {}) {
    if (recording) recording->Add({kind, static_cast<uint8_t>(code), value});
}
} // namespace

void Input::SetScreenSize(Vector2 size) {
    if (size.x != screenSize_.x || size.y != screenSize_.y) Note(recording_, RecordedEvent::Kind::ScreenSize, 0, size);
    screenSize_ = size;
}

void Input::TouchDown(int fingerId, Vector2 position) {
    Note(recording_, RecordedEvent::Kind::TouchDown, fingerId, position);
    for (Touch& t : touches_)
        if (t.fingerId == fingerId) {
            // A finger already listed restarts its entry, which keeps one entry per finger id.
            t.deltaPosition = position - t.position;
            t.position = position;
            t.phase = TouchPhase::Began;
            return;
        }
    touches_.push_back(Touch{fingerId, position, {}, TouchPhase::Began});
}

void Input::TouchMove(int fingerId, Vector2 position) {
    Note(recording_, RecordedEvent::Kind::TouchMove, fingerId, position);
    for (Touch& t : touches_)
        if (t.fingerId == fingerId) {
            // Moves within a frame add up: 10 to 14 to 19 gives a delta of 9. Began is kept below
            // so the frame still shows the touch starting.
            t.deltaPosition += position - t.position;
            t.position = position;
            if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
            return;
        }
}

void Input::TouchUp(int fingerId, Vector2 position) {
    Note(recording_, RecordedEvent::Kind::TouchUp, fingerId, position);
    for (Touch& t : touches_)
        if (t.fingerId == fingerId) {
            t.deltaPosition += position - t.position;
            t.position = position;
            t.phase = TouchPhase::Ended;
            return;
        }
}

void Input::KeyDown(Key k) {
    Note(recording_, RecordedEvent::Kind::KeyDown, static_cast<int>(k));
    State& s = keys_[static_cast<int>(k)];
    // A repeated press while the key is down changes nothing, so key repeat makes no new Down
    // edge.
    if (s == State::Up || s == State::Released) s = State::Down;
}

void Input::KeyUp(Key k) {
    Note(recording_, RecordedEvent::Kind::KeyUp, static_cast<int>(k));
    State& s = keys_[static_cast<int>(k)];
    if (s == State::Down || s == State::Held) s = State::Released;
}

void Input::Reset() {
    // The recording stays attached, and the size is set directly without being noted.
    touches_.clear();
    std::fill(std::begin(keys_), std::end(keys_), State::Up);
    screenSize_ = {1280, 720};
}

} // namespace engine
