/*
 * Reads a text script into a list of touch and key events and replays them into the input record
 * frame by frame. Parse checks each line completely before storing its event, so a bad line throws
 * and no partial script is returned. Parse and Add both leave events_ sorted by frame, which
 * Feed's binary search and lastFrame depend on.
 */
#include "app/window/ScriptedInput.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace holdout::window {
namespace {

// A name's index here is cast straight to engine::Key, so the order must match that enum.
const char* const kKeyNames[] = {"Escape", "Screenshot", "W",     "A", "S", "D", "Up", "Down", "Left",
                                 "Right",  "Shift",      "Space", "R", "E", "F", "Q",  "Tab",
                                 "ZoomIn", "ZoomOut"};
// Catches a key added to the enum without a name, but compares only the counts: two names swapped
// would still compile.
static_assert(sizeof(kKeyNames) / sizeof(kKeyNames[0]) == static_cast<size_t>(engine::Key::Count));

} // namespace

ScriptedInput ScriptedInput::Load(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read the input script " + path);
    std::stringstream text;
    text << in.rdbuf();
    return Parse(text.str(), path);
}

ScriptedInput ScriptedInput::Parse(const std::string& text, const std::string& sourceName) {
    ScriptedInput script;
    std::istringstream lines(text);
    std::string line;
    // The number advances on blank and comment lines too, so errors name the line as an editor
    // shows it.
    for (int number = 1; std::getline(lines, line); ++number) {
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string first;
        if (!(words >> first)) continue;
        auto fail = [&](const std::string& what) {
            throw std::runtime_error("input script " + sourceName + " line " + std::to_string(number) + ": " +
                                     what);
        };
        Event e{};
        size_t used = 0;
        try {
            e.frame = std::stoll(first, &used);
        } catch (...) {
            // Text that is no number, or one too large, makes stoll throw; zero characters used
            // then fails the check below. That check also rejects trailing characters: "12ab" uses
            // 2 of 4.
            used = 0;
        }
        if (used != first.size() || e.frame < 0)
            fail("expected a frame number of at least 0, got \"" + first + "\"");
        std::string verb;
        words >> verb;
        if (verb == "down" || verb == "move" || verb == "up") {
            e.kind = verb == "down" ? Kind::Down : verb == "move" ? Kind::Move : Kind::Up;
            float x = NAN, y = NAN;
            if (!(words >> e.finger >> x >> y)) fail("expected <finger> <x> <y> after \"" + verb + "\"");
            if (e.finger < 0 || e.finger > 31) fail("finger ids are 0 to 31");
            // Written as a negated range test so that a NaN, which fails every comparison, is
            // rejected as well.
            if (!(x >= 0 && x <= 1 && y >= 0 && y <= 1)) fail("x and y are fractions of the screen, 0 to 1");
            e.position = {x, y};
        } else if (verb == "key") {
            std::string name, state;
            if (!(words >> name >> state) || (state != "down" && state != "up"))
                fail("expected key <name> down|up");
            auto it = std::find(std::begin(kKeyNames), std::end(kKeyNames), name);
            if (it == std::end(kKeyNames)) fail("unknown key \"" + name + "\"");
            e.key = static_cast<engine::Key>(it - std::begin(kKeyNames));
            e.kind = state == "down" ? Kind::KeyDown : Kind::KeyUp;
        } else {
            fail("expected down, move, up or key, got \"" + verb + "\"");
        }
        std::string extra;
        if (words >> extra) fail("unexpected \"" + extra + "\" at the end of the line");
        script.events_.push_back(e);
    }
    // Lines may come in any frame order. The sort must be stable so that a down and an up on the
    // same frame keep the order they were written in.
    std::stable_sort(script.events_.begin(), script.events_.end(),
                     [](const Event& a, const Event& b) { return a.frame < b.frame; });
    return script;
}

void ScriptedInput::Add(const ScriptedInput& more) {
    events_.insert(events_.end(), more.events_.begin(), more.events_.end());
    // On a shared frame, the events already here run before the added ones.
    std::stable_sort(events_.begin(), events_.end(), [](const Event& a, const Event& b) { return a.frame < b.frame; });
}

void ScriptedInput::Feed(int64_t frame, engine::Vector2 screen) const {
    // Finds the first event at or after the frame. With events at 3, 5, 5 and 9, frame 5 delivers
    // two, while frame 4 lands on a 5 and the loop ends at once. No position is kept between
    // calls, so events of a frame that is never asked for are not delivered later.
    auto it = std::lower_bound(events_.begin(), events_.end(), frame,
                               [](const Event& e, int64_t f) { return e.frame < f; });
    for (; it != events_.end() && it->frame == frame; ++it) {
        // Fractions become pixels here, so one script fits different screen sizes: x = 0.5 on a
        // width of 1280 gives 640.
        engine::Vector2 p(it->position.x * screen.x, it->position.y * screen.y);
        switch (it->kind) {
        case Kind::Down:
            engine::Input::TouchDown(it->finger, p);
            break;
        case Kind::Move:
            engine::Input::TouchMove(it->finger, p);
            break;
        case Kind::Up:
            engine::Input::TouchUp(it->finger, p);
            break;
        case Kind::KeyDown:
            engine::Input::KeyDown(it->key);
            break;
        case Kind::KeyUp:
            engine::Input::KeyUp(it->key);
            break;
        }
    }
}

} // namespace holdout::window
