/*
 * Turns a JSON sound recipe into one channel of 16-bit samples. RenderRecipe passes each part
 * through ReadPart, which checks it and lays it out as timed notes, and RenderPart then adds those
 * notes to a float mix that all parts share. Gain, clipping and conversion to integers come last,
 * on the finished mix. When no samples are wanted, ReadPart still runs, so a bad part fails in the
 * same way.
 */
#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

// ReadPart casts the index of the chosen name to this type, so the order here must match its list
// of names.
enum class Wave { Sine, Square, Saw, Triangle, Noise };
enum class Filter { None, Lowpass, Highpass };

struct Envelope {
    float attack = 0.005f, decay = 0.0f, sustain = 1.0f, release = 0.01f;

    // The release scales whatever level the other stages give, so a note that ends during its
    // attack still fades to zero. With attack 0.1, decay 0.1, sustain 0.5, release 0.2 and
    // duration 0.4, t = 0.15 gives 0.75 and t = 0.3 gives 0.5 * 0.5 = 0.25. A zero attack or decay
    // skips its branch, and with it the division.
    float At(float t, float duration) const {
        float level;
        if (t < attack)
            level = t / attack;
        else if (t < attack + decay)
            level = 1.0f - (1.0f - sustain) * (t - attack) / decay;
        else
            level = sustain;
        if (release > 0 && t > duration - release) level *= std::max(0.0f, (duration - t) / release);
        return level;
    }
};

// Times are in seconds from the start of the clip, and freqEnd equals freq for a steady pitch.
struct Note {
    float start, duration, freq, freqEnd;
};

struct Part {
    Wave wave = Wave::Sine;
    float gain = 0.5f;
    Envelope envelope;
    Filter filter = Filter::None;
    float cutoff = 1000;
    uint32_t seed = 1;
    std::vector<Note> notes;
};

// In seconds. It bounds the clip length, and so the size of the mix buffer.
constexpr float kMaxLength = 60.0f;

Envelope ReadEnvelope(const JsonNode& node) {
    Envelope e;
    e.attack = node.FloatOr("attack", e.attack, 0, kMaxLength);
    e.decay = node.FloatOr("decay", e.decay, 0, kMaxLength);
    e.sustain = node.FloatOr("sustain", e.sustain, 0, 1);
    e.release = node.FloatOr("release", e.release, 0, kMaxLength);
    return e;
}

std::vector<std::string> SplitWords(const std::string& text) {
    std::vector<std::string> words;
    std::string cur;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n') {
            if (!cur.empty()) words.push_back(std::move(cur));
            // A moved-from string has an unspecified value, so it must be cleared before it
            // collects the next word.
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) words.push_back(std::move(cur));
    return words;
}

Part ReadPart(const JsonNode& node, float clipLength) {
    Part p;
    p.wave = Wave(node["wave"].AsChoice({"sine", "square", "saw", "triangle", "noise"}));
    p.gain = node.FloatOr("gain", p.gain, 0, 4);
    if (node.Has("envelope")) p.envelope = ReadEnvelope(node["envelope"]);
    if (node.Has("filter")) {
        JsonNode f = node["filter"];
        // The 1 skips Filter::None, which has no name in the recipe.
        p.filter = Filter(1 + f["type"].AsChoice({"lowpass", "highpass"}));
        p.cutoff = f.Float("cutoff", 1, 20000);
    }
    p.seed = uint32_t(node.IntOr("seed", 1, 1));
    float start = node.FloatOr("start", 0, 0, clipLength);
    if (node.Has("notes")) {
        if (node.Has("freq")) node["freq"].Fail("a part with notes takes its pitch from them");
        float step = node.Float("step", 0.001f, kMaxLength);
        JsonNode notesNode = node["notes"];
        float t = start;
        // Rests move the time on without adding a note: "A3 C4 - E4" with step 0.25 and start 0
        // gives notes at 0, 0.25 and 0.75.
        for (const std::string& word : SplitWords(notesNode.AsString())) {
            if (word != "-") {
                float f = NoteFrequency(word);
                if (f <= 0)
                    notesNode.Fail("expected note names such as A4, C#3 or Bb2 (or - for a rest), got \"" +
                                   word + "\"");
                p.notes.push_back({t, step, f, f});
            }
            t += step;
        }
        // A string of rests alone is accepted, since t has moved; only one without any words
        // fails.
        if (p.notes.empty() && t == start) notesNode.Fail("expected at least one note");
    } else {
        // Noise is drawn without regard to the phase, so its frequency may be left out.
        float freq =
            p.wave == Wave::Noise ? node.FloatOr("freq", 440, 1, 20000) : node.Float("freq", 1, 20000);
        float freqEnd = node.FloatOr("freqEnd", freq, 1, 20000);
        float length = node.FloatOr("length", clipLength - start, 0.001f, kMaxLength);
        p.notes.push_back({start, length, freq, freqEnd});
    }
    return p;
}

// Deterministic white noise, independent of the game's random source.
struct Noise {
    // Must not be zero: the shifts and xors would then give zero for ever.
    uint32_t state;
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return float(state) / float(0xffffffffu) * 2.0f - 1.0f;
    }
};

// Each note starts with a fresh phase and envelope, while the noise and filter states run on
// through the whole part, so repeated noise notes differ from one another.
void RenderPart(const Part& p, std::vector<float>& mix, int rate) {
    // The share of the gap to the input that the filter closes per sample. A cutoff of 1000 at a
    // rate of 44100 gives about 0.133; a higher cutoff comes nearer to 1.
    const float lowpassA = 1.0f - std::exp(-2.0f * std::numbers::pi_v<float> * p.cutoff / float(rate));
    // Setting the lowest bit keeps the state from being zero, whatever the seed.
    Noise noise{p.seed * 2654435761u | 1u};
    float filtered = 0;
    for (const Note& note : p.notes) {
        size_t first = size_t(note.start * float(rate));
        size_t count = size_t(note.duration * float(rate));
        double phase = 0;
        float ratio = note.freqEnd / note.freq;
        // Notes may run past the end of the clip, or start there; what does not fit is cut off.
        for (size_t i = 0; i < count && first + i < mix.size(); ++i) {
            float t = float(i) / float(rate);
            float u = t / note.duration;
            // The sweep is even in pitch, not in hertz: from 220 to 55 the ratio is 0.25, and
            // halfway through the frequency is 110.
            float freq = ratio == 1.0f ? note.freq : note.freq * std::pow(ratio, u);
            // Adding up the phase step by step keeps the wave unbroken while the frequency
            // changes. Wrapping it each time keeps it small enough for float precision.
            phase += double(freq) / rate;
            phase -= std::floor(phase);
            float ph = float(phase);
            float x = 0;
            switch (p.wave) {
            case Wave::Sine:
                x = std::sin(2.0f * std::numbers::pi_v<float> * ph);
                break;
            case Wave::Square:
                x = ph < 0.5f ? 1.0f : -1.0f;
                break;
            case Wave::Saw:
                x = 2.0f * ph - 1.0f;
                break;
            case Wave::Triangle:
                x = 4.0f * std::abs(ph - 0.5f) - 1.0f;
                break;
            case Wave::Noise:
                x = noise.Next();
                break;
            }
            // Tracks the low part of the signal; the highpass is the input minus that part.
            filtered += lowpassA * (x - filtered);
            if (p.filter == Filter::Lowpass)
                x = filtered;
            else if (p.filter == Filter::Highpass)
                x -= filtered;
            mix[first + i] += x * p.gain * p.envelope.At(t, note.duration);
        }
    }
}

} // namespace

// Counts semitones so that A4 is 69. "C#3" gives 12 * 4 + 1 = 49, which is 20 below A4, or about
// 138.6 Hz. Accidentals may cross the octave: "B#3" equals "C4".
float NoteFrequency(std::string_view note) {
    static constexpr int kSemitones[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    if (note.size() < 2 || note[0] < 'A' || note[0] > 'G') return -1;
    int semitone = kSemitones[note[0] - 'A'];
    size_t i = 1;
    if (note[i] == '#')
        semitone += 1, ++i;
    else if (note[i] == 'b')
        semitone -= 1, ++i;
    // An accidental without an octave, such as "A#", is not a note.
    if (i >= note.size()) return -1;
    int octave = 0;
    for (; i < note.size(); ++i) {
        if (note[i] < '0' || note[i] > '9') return -1;
        octave = octave * 10 + (note[i] - '0');
        // Testing after each digit also keeps a long run of digits from overflowing.
        if (octave > 10) return -1;
    }
    int midi = 12 * (octave + 1) + semitone;
    return 440.0f * std::pow(2.0f, float(midi - 69) / 12.0f);
}

AudioClip RenderRecipe(const JsonNode& recipe, std::string name, bool samples) {
    float length = recipe.Float("length", 0.001f, kMaxLength);
    float gain = recipe.FloatOr("gain", 1, 0, 4);
    JsonNode partsNode = recipe["parts"];
    if (!partsNode.IsArray() || partsNode.Size() == 0) partsNode.Fail("expected a non-empty array of parts");

    AudioClip clip;
    clip.name = std::move(name);
    clip.frames = size_t(length * float(clip.sampleRate));
    if (!samples) {
        // The parts are read only for their checks. The clip keeps its length in frames but has no
        // samples.
        for (const JsonNode& partNode : partsNode.Elements()) ReadPart(partNode, length);
        return clip;
    }
    std::vector<float> mix(clip.frames, 0.0f);
    for (const JsonNode& partNode : partsNode.Elements())
        RenderPart(ReadPart(partNode, length), mix, clip.sampleRate);

    clip.samples.resize(mix.size());
    // Added parts can go beyond full scale, so the sum is clamped before the cast, which could not
    // hold it: 1.5 becomes 32767.
    for (size_t i = 0; i < mix.size(); ++i)
        clip.samples[i] = int16_t(std::clamp(mix[i] * gain, -1.0f, 1.0f) * 32767.0f);
    return clip;
}

} // namespace engine
