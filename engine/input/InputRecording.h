#pragma once
// A recorded game: everything that reaches one game from outside, frame by frame (touches, keys, the
// screen size, each frame's time step), with the seed, the settings and the content's checksum, so that
// the game can be played again and end the same way.
//
// File format, version 1. Numbers are little-endian; a varint is an unsigned LEB128 number (7 bits a
// byte, low bits first); a text is a varint length and that many bytes of UTF-8.
//
//   magic      8 bytes  "HOLDOUTR"
//   version    u16      1
//   seed       u64      the random source's seed
//   content    u64      checksum of the content folder's .json files (Content::Checksum)
//   settings   text     the settings the game ran with, as JSON (secrets left out)
//   meta       text     JSON about the run (how it was made); not read back into the game
//   frames     varint   number of frames, then for each frame:
//                 varint   (event count << 1) | 1 when a new time step follows
//                 f32      the frame's time step in seconds, only when flagged; else the previous one
//                 events   each one byte of kind, then
//                            0 touch down, 1 touch move, 2 touch up: u8 finger, f32 x, f32 y (pixels)
//                            3 key down, 4 key up: u8 key
//                            5 screen size: f32 width, f32 height (pixels)
//   summary    text     the summary line the recorded game ended with (may be empty)
//   crc        u32      CRC-32 (IEEE) of every byte before it
//
// Events are fed in file order before the frame steps, exactly as they were fed when recorded.
#include "engine/math/Vector.h"

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A recording that cannot be read: the message names the file and what is wrong.
class RecordingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct RecordedEvent {
    enum class Kind : uint8_t { TouchDown, TouchMove, TouchUp, KeyDown, KeyUp, ScreenSize, Count };
    Kind kind = Kind::TouchDown;
    uint8_t code = 0; // finger or key
    Vector2 value;    // touch position or screen size
};

class InputRecording {
public:
    static constexpr uint16_t kVersion = 1;
    // Bounds a reader holds a file to: more is damage, not a game.
    static constexpr uint64_t kMaxFrames = 100'000'000;
    static constexpr uint64_t kMaxEventsPerFrame = 4096;
    static constexpr uint64_t kMaxTextBytes = 1 << 20;

    uint64_t seed = 0;
    uint64_t contentChecksum = 0;
    std::string settings;
    std::string meta;
    std::string summary;

    // Recording: the events fed since the last EndFrame belong to the frame that `deltaTime` steps.
    void Add(const RecordedEvent& e) { pending_.push_back(e); }
    void EndFrame(float deltaTime);

    size_t frameCount() const { return frames_.size(); }
    size_t eventCount() const { return events_.size(); }
    float DeltaTime(size_t frame) const { return frames_[frame].deltaTime; }
    // Feeds frame `frame`'s events into the input record, in their order.
    void Apply(size_t frame) const;

    std::string Serialize() const;
    // Throws RecordingError naming `source` for a file that is damaged, cut short or of another version.
    static InputRecording Parse(std::string_view bytes, const std::string& source);
    static InputRecording Load(const std::filesystem::path& file);
    // False when the file cannot be written.
    bool Save(const std::filesystem::path& file) const;

private:
    struct Frame {
        float deltaTime;
        uint32_t firstEvent;
        uint32_t eventCount;
    };
    std::vector<Frame> frames_;
    std::vector<RecordedEvent> events_;
    std::vector<RecordedEvent> pending_;
};

} // namespace engine
