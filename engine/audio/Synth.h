#pragma once
// Renders sound recipes from the banks into clips: oscillators (sine, square, saw, triangle, noise) with
// pitch sweeps or note sequences, attack-decay-sustain-release envelopes and one-pole filters, mixed.
//
// A recipe:
//   { "length": 0.4, "gain": 1,
//     "parts": [ { "wave": "noise", "gain": 0.6, "start": 0, "length": 0.3, "seed": 7,
//                  "freq": 220, "freqEnd": 55,
//                  "envelope": { "attack": 0.002, "decay": 0.1, "sustain": 0.2, "release": 0.1 },
//                  "filter": { "type": "lowpass", "cutoff": 1200 } },
//                { "wave": "triangle", "notes": "A3 C4 - E4", "step": 0.25 } ] }
// With "notes", each note (or "-" for a rest) lasts "step" seconds and restarts the envelope.
#include "engine/assets/Json.h"
#include "engine/audio/AudioClip.h"

namespace engine {

// Throws ContentError (naming the file and path) for a malformed recipe. Without `samples`, the recipe is
// checked all the same and the clip gets its length, but no samples are rendered.
AudioClip RenderRecipe(const JsonNode& recipe, std::string name, bool samples = true);

// Frequency of a note name such as "A4" (440 Hz), "C#3" or "Bb2"; negative when it is not a note.
float NoteFrequency(std::string_view note);

} // namespace engine
