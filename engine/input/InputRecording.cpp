/*
 * Stores input frame by frame, replays it into Input, and converts it to and from a compact binary
 * file. EndFrame closes a frame by moving the pending events into one flat list, of which each
 * frame holds a slice; Apply feeds such a slice back. Serialize writes header, texts, frames,
 * summary and a closing checksum, and Parse reads the same order, throwing RecordingError on
 * anything out of range. Any change to the layout has to be made in both.
 */
#include "engine/input/InputRecording.h"

#include "engine/input/Input.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace engine {
namespace {

// An array without a terminating zero, so sizeof gives exactly the bytes written and compared.
constexpr char kMagic[8] = {'H', 'O', 'L', 'D', 'O', 'U', 'T', 'R'};

uint32_t Crc32(std::string_view bytes) {
    // Built once, on the first call; each entry is the effect of eight single-bit steps, so the
    // loop below handles a whole byte at a time.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

class Writer {
public:
    void Bytes(const void* data, size_t n) { out.append(static_cast<const char*>(data), n); }
    void U8(uint8_t v) { out.push_back(static_cast<char>(v)); }
    void Fixed(uint64_t v, int bytes) {
        // Lowest byte first whatever the machine's own order: 0x1234 in two bytes is written as 34
        // 12.
        for (int i = 0; i < bytes; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
    }
    void F32(float v) { Fixed(std::bit_cast<uint32_t>(v), 4); }
    void Varint(uint64_t v) {
        // Seven bits per byte, lowest first, with the top bit set while more follow: 300 becomes
        // AC 02, and values below 128 take one byte.
        while (v >= 0x80) {
            U8(static_cast<uint8_t>(v | 0x80));
            v >>= 7;
        }
        U8(static_cast<uint8_t>(v));
    }
    void Text(const std::string& s) {
        Varint(s.size());
        Bytes(s.data(), s.size());
    }
    std::string out;
};

class Reader {
public:
    // Keeps a view and a reference, so both the bytes and the source name must outlive the reader.
    Reader(std::string_view bytes, const std::string& source) : in_(bytes), source_(source) {}

    [[noreturn]] void Fail(const std::string& what) const {
        throw RecordingError("recording " + source_ + ": " + what + " (at byte " + std::to_string(at_) + ")");
    }
    void Need(size_t n) const {
        // at_ does not pass the end, so the subtraction cannot wrap, whereas at_ + n could for a
        // huge n.
        if (in_.size() - at_ < n) Fail("the file ends early: it is cut short or damaged");
    }
    uint8_t U8() {
        Need(1);
        return static_cast<uint8_t>(in_[at_++]);
    }
    uint64_t Fixed(int bytes) {
        Need(static_cast<size_t>(bytes));
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= uint64_t(static_cast<uint8_t>(in_[at_++])) << (8 * i);
        return v;
    }
    float F32(const char* what) {
        float v = std::bit_cast<float>(static_cast<uint32_t>(Fixed(4)));
        // Rejecting NaN here matters to the range checks in Parse: a NaN step would pass both "<
        // 0" and "> 1".
        if (!std::isfinite(v)) Fail(std::string(what) + " is not a finite number");
        return v;
    }
    uint64_t Varint(uint64_t max, const char* what) {
        uint64_t v = 0;
        for (int shift = 0;; shift += 7) {
            // Stops after ten bytes; shifting a 64-bit value further would be undefined.
            if (shift > 63) Fail(std::string(what) + " is not a valid number");
            uint8_t b = U8();
            v |= uint64_t(b & 0x7F) << shift;
            if (!(b & 0x80)) break;
        }
        if (v > max) Fail(std::string(what) + " is " + std::to_string(v) + ", more than " + std::to_string(max));
        return v;
    }
    std::string Text(const char* what) {
        size_t n = static_cast<size_t>(Varint(InputRecording::kMaxTextBytes, what));
        // Checked before the copy, so a false length fails with a message and not with a shortened
        // text.
        Need(n);
        std::string s(in_.substr(at_, n));
        at_ += n;
        return s;
    }
    size_t at() const { return at_; }

private:
    std::string_view in_;
    const std::string& source_;
    size_t at_ = 0;
};

} // namespace

void InputRecording::EndFrame(float deltaTime) {
    // The frame goes in before its events, while events_.size() is still the index of its first
    // one: with 5 stored and 2 pending it covers events 5 and 6.
    frames_.push_back({deltaTime, static_cast<uint32_t>(events_.size()), static_cast<uint32_t>(pending_.size())});
    events_.insert(events_.end(), pending_.begin(), pending_.end());
    pending_.clear();
}

void InputRecording::Apply(size_t frame) const {
    // The index must be below the frame count. Only the events are fed; calling Input::BeginFrame
    // and using the frame's time step are left to the caller.
    const Frame& f = frames_[frame];
    for (uint32_t i = f.firstEvent; i < f.firstEvent + f.eventCount; ++i) {
        const RecordedEvent& e = events_[i];
        switch (e.kind) {
        case RecordedEvent::Kind::TouchDown:
            Input::TouchDown(e.code, e.value);
            break;
        case RecordedEvent::Kind::TouchMove:
            Input::TouchMove(e.code, e.value);
            break;
        case RecordedEvent::Kind::TouchUp:
            Input::TouchUp(e.code, e.value);
            break;
        case RecordedEvent::Kind::KeyDown:
            Input::KeyDown(static_cast<Key>(e.code));
            break;
        case RecordedEvent::Kind::KeyUp:
            Input::KeyUp(static_cast<Key>(e.code));
            break;
        case RecordedEvent::Kind::ScreenSize:
            Input::SetScreenSize(e.value);
            break;
        case RecordedEvent::Kind::Count:
            break;
        }
    }
}

std::string InputRecording::Serialize() const {
    Writer w;
    w.Bytes(kMagic, sizeof kMagic);
    w.Fixed(kVersion, 2);
    w.Fixed(seed, 8);
    w.Fixed(contentChecksum, 8);
    w.Text(settings);
    w.Text(meta);
    w.Varint(frames_.size());
    uint32_t lastStep = 0;
    bool first = true;
    for (const Frame& f : frames_) {
        // Compared as raw bits, so a step is left out only when it is exactly the previous one and
        // the replay gets identical values.
        const uint32_t step = std::bit_cast<uint32_t>(f.deltaTime);
        const bool newStep = first || step != lastStep;
        // The lowest bit says whether a time step follows. Three events with a new step give 3 * 2
        // + 1 = 7, and with the same step 6.
        w.Varint((uint64_t(f.eventCount) << 1) | (newStep ? 1 : 0));
        if (newStep) w.Fixed(step, 4);
        lastStep = step;
        first = false;
        for (uint32_t i = f.firstEvent; i < f.firstEvent + f.eventCount; ++i) {
            const RecordedEvent& e = events_[i];
            w.U8(static_cast<uint8_t>(e.kind));
            // Fields without meaning are left out: a key event takes 2 bytes, a touch 10 and a
            // screen size 9. Parse relies on the same conditions.
            if (e.kind != RecordedEvent::Kind::ScreenSize) w.U8(e.code);
            if (e.kind == RecordedEvent::Kind::KeyDown || e.kind == RecordedEvent::Kind::KeyUp) continue;
            w.F32(e.value.x);
            w.F32(e.value.y);
        }
    }
    w.Text(summary);
    // The checksum is computed before its own four bytes are appended, so it covers everything
    // ahead of them.
    w.Fixed(Crc32(w.out), 4);
    // out is a member, not a local variable, so without the move the whole text would be copied.
    return std::move(w.out);
}

InputRecording InputRecording::Parse(std::string_view bytes, const std::string& source) {
    Reader r(bytes, source);
    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        r.Fail("not a recording of this game (no HOLDOUTR header)");
    // Header, version and checksum need 14 bytes; this keeps the last four, read next, clear of
    // the header.
    if (bytes.size() < sizeof kMagic + 2 + 4) r.Fail("the file ends early: it is cut short or damaged");
    const uint32_t stored = static_cast<uint32_t>(static_cast<uint8_t>(bytes[bytes.size() - 4])) |
                            static_cast<uint32_t>(static_cast<uint8_t>(bytes[bytes.size() - 3])) << 8 |
                            static_cast<uint32_t>(static_cast<uint8_t>(bytes[bytes.size() - 2])) << 16 |
                            static_cast<uint32_t>(static_cast<uint8_t>(bytes[bytes.size() - 1])) << 24;
    for (size_t i = 0; i < sizeof kMagic; ++i) r.U8();
    const uint64_t version = r.Fixed(2);
    // Tested before the checksum, so a file of another version is reported as such and not as
    // damaged.
    if (version != kVersion)
        r.Fail("it is version " + std::to_string(version) + "; this game reads version " + std::to_string(kVersion));
    if (Crc32(bytes.substr(0, bytes.size() - 4)) != stored) r.Fail("the checksum does not match: the file is damaged");

    InputRecording rec;
    // A second reader that ends before the checksum, so no field can run into those four bytes.
    Reader body(bytes.substr(0, bytes.size() - 4), source);
    for (size_t i = 0; i < sizeof kMagic + 2; ++i) body.U8();
    rec.seed = body.Fixed(8);
    rec.contentChecksum = body.Fixed(8);
    rec.settings = body.Text("the settings text's length");
    rec.meta = body.Text("the meta text's length");
    const uint64_t frames = body.Varint(kMaxFrames, "the frame count");
    // A frame takes at least one byte, so the file's size bounds the reservation even when the
    // stated count is far larger.
    rec.frames_.reserve(static_cast<size_t>(std::min<uint64_t>(frames, bytes.size())));
    float step = 0;
    for (uint64_t f = 0; f < frames; ++f) {
        // The limit is doubled plus one because the number holds the event count shifted up by one
        // and the step flag.
        const uint64_t head = body.Varint(kMaxEventsPerFrame * 2 + 1, "a frame's event count");
        if (head & 1) {
            step = body.F32("a frame's time step");
            if (step < 0 || step > 1) body.Fail("a frame's time step is outside 0 to 1 s");
        } else if (f == 0) {
            body.Fail("the first frame has no time step");
        }
        const uint32_t count = static_cast<uint32_t>(head >> 1);
        rec.frames_.push_back({step, static_cast<uint32_t>(rec.events_.size()), count});
        for (uint32_t i = 0; i < count; ++i) {
            RecordedEvent e;
            const uint8_t kind = body.U8();
            if (kind >= static_cast<uint8_t>(RecordedEvent::Kind::Count))
                body.Fail("unknown event kind " + std::to_string(kind));
            e.kind = static_cast<RecordedEvent::Kind>(kind);
            const bool key = e.kind == RecordedEvent::Kind::KeyDown || e.kind == RecordedEvent::Kind::KeyUp;
            if (e.kind != RecordedEvent::Kind::ScreenSize) {
                e.code = body.U8();
                // Input uses the key code as an array index, so a larger one must not get through
                // to a replay.
                if (key && e.code >= static_cast<uint8_t>(Key::Count)) body.Fail("unknown key " + std::to_string(e.code));
                if (!key && e.code > 31) body.Fail("finger " + std::to_string(e.code) + " is outside 0 to 31");
            }
            if (!key) {
                e.value.x = body.F32("a position or size");
                e.value.y = body.F32("a position or size");
                if (e.kind == RecordedEvent::Kind::ScreenSize &&
                    !(e.value.x >= 1 && e.value.y >= 1 && e.value.x <= 65536 && e.value.y <= 65536))
                    body.Fail("a screen size is outside 1 to 65536 pixels");
            }
            rec.events_.push_back(e);
        }
    }
    rec.summary = body.Text("the summary's length");
    // The summary has to end exactly where the checksum begins.
    if (body.at() != bytes.size() - 4) body.Fail("there are bytes after the summary: the file is damaged");
    return rec;
}

InputRecording InputRecording::Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw RecordingError("recording " + file.string() + ": cannot read the file");
    // Binary mode keeps the bytes unchanged. An empty file reads as an empty string, which Parse
    // rejects for lacking the header.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Parse(bytes, file.string());
}

bool InputRecording::Save(const std::filesystem::path& file) const {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    const std::string bytes = Serialize();
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing before the test brings write errors, such as a full disk, into the result;
    // otherwise they could arise unseen when the stream closes.
    return static_cast<bool>(out.flush());
}

} // namespace engine
