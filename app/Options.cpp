/*
 * Turns the command line into Options, or throws std::invalid_argument with a message for the
 * user. ParseOptions walks the arguments once from left to right, and the helpers that fetch a
 * value move its index on, so the loop resumes behind the value. Rules between options are checked
 * after the walk, which makes their order on the command line irrelevant. An option given twice
 * keeps its last value.
 */
#include "app/Options.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace holdout {
namespace {

// The longest game a run may ask for: a week of game time (the frame count stays far inside 64 bits).
constexpr double kMaxSeconds = 7 * 24 * 3600.0;

// A value as a message shows it: quoted, and cut when it is long.
std::string Shown(const std::string& text) {
    // Text of 61 bytes or more becomes its first 57 and three dots, so at most 60 stand between
    // the quotes.
    return "\"" + (text.size() > 60 ? text.substr(0, 57) + "..." : text) + "\"";
}

// Steps `i` onto the value and returns a reference into `args`. The value may start with a dash:
// for "--frames -5" the "-5" is taken here and refused by WholeNumber, whose message shows it.
const std::string& ValueOf(const std::vector<std::string>& args, size_t& i) {
    if (i + 1 >= args.size()) throw std::invalid_argument(args[i] + " needs a value");
    return args[++i];
}

// A file or folder name: never empty (an empty name would quietly mean the default).
const std::string& NameOf(const std::vector<std::string>& args, size_t& i, const char* what) {
    // Bound before ValueOf moves `i`; afterwards args[i] is the value, and the message would name
    // that instead of the option.
    const std::string& option = args[i];
    const std::string& v = ValueOf(args, i);
    if (v.empty()) throw std::invalid_argument(option + " needs " + what + ", got an empty name");
    return v;
}

// std::stoll stops at the first character it cannot use, so `used` must reach the end of the text:
// "12x" gives 2 of 3 and is refused. Text without a number, or one too large for the type, throws
// and ends in the same message.
int64_t WholeNumber(const std::string& option, const std::string& text, int64_t min) {
    size_t used = 0;
    long long v = 0;
    try {
        v = std::stoll(text, &used);
    } catch (...) {
        used = 0;
    }
    if (used == 0 || used != text.size() || v < min)
        throw std::invalid_argument(option + " expects a whole number of at least " + std::to_string(min) +
                                    ", got " + Shown(text));
    return v;
}

// Any unsigned 64-bit value, in decimal digits only (no sign, no spaces).
uint64_t Seed(const std::string& text) {
    size_t used = 0;
    unsigned long long v = 0;
    // std::stoull would accept a minus sign and wrap "-1" round to the largest value, so the
    // characters are checked first.
    const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    try {
        if (digits) v = std::stoull(text, &used);
    } catch (...) {
        // Reached when the digits exceed 64 bits, as 18446744073709551616 does; 0 then differs
        // from the text's length and the seed is refused.
        used = 0;
    }
    if (!digits || used != text.size())
        throw std::invalid_argument("--seed expects a whole number from 0 to 18446744073709551615, got " +
                                    Shown(text));
    return v;
}

} // namespace

// The defaults named here are set elsewhere: the 60 seconds in RunHeadless, the seed 1 in Options.
// A change there needs one here.
const char* Usage() {
    return "usage: holdout [options]\n"
           "  --headless          run without window or sound and print a JSON summary\n"
           "  --seconds S         game seconds to run (headless; default 60)\n"
           "  --frames N          frames to run (headless, or windowed with --screenshot)\n"
           "  --seed N            seed of the random source (default 1)\n"
           "  --bot               let the autoplayer drive the touch input\n"
           "  --monkey            random touches, button taps and keys instead of a player\n"
           "  --loop              headless: a new game whenever one ends, then a report of the run\n"
           "  --content DIR       content folder to load instead of the default\n"
           "  --settings FILE     settings file instead of the one in the data folder\n"
           "  --log FILE          also write the debug log to FILE\n"
           "  --screenshot PATH   after the frames, write a screenshot to PATH and exit\n"
           "  --stats             print frame-time statistics at exit\n"
           "  --record FILE       write every input of the game to FILE (and print the summary)\n"
           "  --replay FILE       play a recorded game again, headless or in the window\n"
           "  --help              show this text\n";
}

Options ParseOptions(const std::vector<std::string>& args) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        // Stays on the option's name while ValueOf moves `i` on, so messages can still use it.
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--bot") {
            o.bot = true;
        } else if (a == "--monkey") {
            o.monkey = true;
        } else if (a == "--loop") {
            o.loop = true;
        } else if (a == "--stats") {
            o.stats = true;
        } else if (a == "--seconds") {
            const std::string& v = ValueOf(args, i);
            size_t used = 0;
            double s = -1;
            try {
                s = std::stod(v, &used);
            } catch (...) {
                used = 0;
            }
            // std::stod also reads "inf" and "nan". The finite check is needed for the latter,
            // since both range comparisons are false for it. Forms such as "1e3" pass as 1000, and
            // 0 is allowed and gives a game of no frames.
            if (used == 0 || used != v.size() || !std::isfinite(s) || s < 0 || s > kMaxSeconds)
                throw std::invalid_argument("--seconds expects a number from 0 to 604800 (a week), got " + Shown(v));
            o.seconds = s;
        } else if (a == "--frames") {
            // The optional keeps a given 0 apart from no --frames at all, which falls back to the
            // seconds.
            o.frames = WholeNumber(a, ValueOf(args, i), 0);
        } else if (a == "--seed") {
            o.seed = Seed(ValueOf(args, i));
        } else if (a == "--content") {
            o.contentDir = NameOf(args, i, "a content folder");
        } else if (a == "--log") {
            o.logFile = NameOf(args, i, "a file name");
        } else if (a == "--settings") {
            o.settingsFile = NameOf(args, i, "a file name");
        } else if (a == "--screenshot") {
            o.screenshot = NameOf(args, i, "a file name");
        } else if (a == "--record") {
            o.record = ValueOf(args, i);
            if (o.record.empty()) throw std::invalid_argument("--record needs a file name");
        } else if (a == "--replay") {
            o.replay = ValueOf(args, i);
            if (o.replay.empty()) throw std::invalid_argument("--replay needs a file name");
        } else {
            throw std::invalid_argument("unknown option " + Shown(a));
        }
    }
    // Tests whether each was given, not its value, so "--seconds 0 --frames 5" is refused too.
    if (o.seconds && o.frames) throw std::invalid_argument("give --seconds or --frames, not both");
    if (o.bot && o.monkey) throw std::invalid_argument("give --bot or --monkey, not both");
    if (o.loop && !o.headless) throw std::invalid_argument("--loop runs headless: add --headless");
    if (o.headless && !o.screenshot.empty())
        throw std::invalid_argument("--screenshot needs the window: drop --headless");
    if (!o.replay.empty()) {
        // A replay's seed, length and touches all come from its file.
        auto given = [&](const char* flag) { return std::find(args.begin(), args.end(), flag) != args.end(); };
        // Looked up in the arguments because Options cannot tell "--seed 1" from the default seed.
        for (const char* flag : {"--seed", "--bot", "--monkey", "--loop", "--seconds", "--record"})
            if (given(flag))
                throw std::invalid_argument(std::string("--replay plays the recorded game as it was: drop ") + flag);
        // Since --screenshot is refused with --headless above, a headless replay never gets past
        // this with --frames; RunHeadless would put the recording's length first anyway.
        if (o.frames && o.screenshot.empty())
            throw std::invalid_argument("--replay plays the whole recording: --frames goes only with --screenshot");
    }
    return o;
}

} // namespace holdout
