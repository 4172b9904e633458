#pragma once
// A scripted input session for tests and demos: touches and keys fed into the input record on given
// frames. One event per line, '#' starts a comment:
//   <frame> down|move|up <finger> <x> <y>    x, y as fractions of the screen, origin bottom-left
//   <frame> key <name> down|up               name: Escape Screenshot W A S D Up Down Left Right Shift
//                                            Space R E F Q Tab
#include "engine/input/Input.h"

#include <cstdint>
#include <string>
#include <vector>

namespace holdout::window {

class ScriptedInput {
public:
    // Throws std::runtime_error naming the file and line of the first bad entry.
    static ScriptedInput Load(const std::string& path);
    static ScriptedInput Parse(const std::string& text, const std::string& sourceName);

    // Adds the events of another script (a story told as it goes adds the touches of its next frames).
    void Add(const ScriptedInput& more);

    // Feeds the events of `frame` (counted from 0) for a screen of `screenSize` pixels.
    void Feed(int64_t frame, engine::Vector2 screenSize) const;
    int64_t lastFrame() const { return events_.empty() ? -1 : events_.back().frame; }
    size_t size() const { return events_.size(); }

private:
    enum class Kind { Down, Move, Up, KeyDown, KeyUp };
    struct Event {
        int64_t frame;
        Kind kind;
        int finger;
        engine::Vector2 position;
        engine::Key key;
    };
    std::vector<Event> events_; // by frame, then file order
};

} // namespace holdout::window
