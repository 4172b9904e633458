/*
 * Starts, saves and reloads recorded games. BeginRecording stores what is known before the first
 * frame, the caller adds the frames, and FinishRecording adds the summary and saves. LoadReplay
 * accepts a recording only if its content checksum equals that of the current content root, so the
 * root must be set before either end is used.
 */
#include "app/Recording.h"

#include "engine/assets/ContentChecksum.h"
#include "engine/assets/Json.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>

namespace holdout {
namespace {

// Pads to 16 digits, so 255 becomes 00000000000000ff; the buffer also has room for the closing
// zero.
std::string Hex(uint64_t v) {
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

} // namespace

engine::InputRecording BeginRecording(const Options& options, const engine::Settings& settings, bool headless) {
    engine::InputRecording rec;
    rec.seed = options.seed;
    rec.contentChecksum = engine::ContentChecksum(engine::Content::Root());
    rec.settings = settings.ToJson(false).dump();
    rec.meta = nlohmann::json{{"program", headless ? "headless" : "window"}, {"bot", options.bot}}.dump();
    return rec;
}

void CheckWritable(const std::string& path) {
    // Append mode creates a missing file but leaves an existing one's bytes alone, so an earlier
    // recording is not emptied by the check.
    std::ofstream out(path, std::ios::binary | std::ios::app);
    if (!out) throw engine::RecordingError("recording " + path + ": cannot write the file");
}

void FinishRecording(engine::InputRecording& recording, const std::string& path, const std::string& summary) {
    recording.summary = summary;
    if (!recording.Save(path)) throw engine::RecordingError("recording " + path + ": cannot write the file");
}

engine::InputRecording LoadReplay(const std::string& path, engine::Settings& settings) {
    engine::InputRecording rec = engine::InputRecording::Load(path);
    const uint64_t here = engine::ContentChecksum(engine::Content::Root());
    if (rec.contentChecksum != here)
        throw engine::RecordingError("recording " + path + ": it was made with other content (checksum " +
                                     Hex(rec.contentChecksum) + ", this content " + Hex(here) +
                                     "); it can only be played with the content it was made with");
    // Replaces the caller's settings only once the content has matched.
    settings = engine::Settings::Parse(rec.settings, path + " (its settings)");
    return rec;
}

} // namespace holdout
