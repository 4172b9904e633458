#include "engine/input/Input.h"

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
        if (k == State::Down) k = State::Held;
        if (k == State::Released) k = State::Up;
    }
}

void Input::TouchDown(int fingerId, Vector2 position) {
    for (Touch& t : touches_)
        if (t.fingerId == fingerId) {
            t.deltaPosition = position - t.position;
            t.position = position;
            t.phase = TouchPhase::Began;
            return;
        }
    touches_.push_back(Touch{fingerId, position, {}, TouchPhase::Began});
}

void Input::TouchMove(int fingerId, Vector2 position) {
    for (Touch& t : touches_)
        if (t.fingerId == fingerId) {
            t.deltaPosition += position - t.position;
            t.position = position;
            if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
            return;
        }
}

void Input::TouchUp(int fingerId, Vector2 position) {
    for (Touch& t : touches_)
        if (t.fingerId == fingerId) {
            t.deltaPosition += position - t.position;
            t.position = position;
            t.phase = TouchPhase::Ended;
            return;
        }
}

void Input::KeyDown(Key k) {
    State& s = keys_[static_cast<int>(k)];
    if (s == State::Up || s == State::Released) s = State::Down;
}

void Input::KeyUp(Key k) {
    State& s = keys_[static_cast<int>(k)];
    if (s == State::Down || s == State::Held) s = State::Released;
}

void Input::Reset() {
    touches_.clear();
    std::fill(std::begin(keys_), std::end(keys_), State::Up);
    screenSize_ = {1280, 720};
}

} // namespace engine
