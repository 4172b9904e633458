/*
 * Follows sound from recipe to voice: note names and recipes become samples, sound banks turn
 * clips and groups into playable sounds, and the AudioManager sends them to a NullAudioBackend
 * that records what it is asked to play. AudioTest gives each test a scene with the small bank
 * below and such a recorder, so a test compares its request with the recorded voice, gain and pan.
 * Fades, clip ends and moving sounds advance only as the scene is stepped. The bank tests need no
 * scene and load either short texts or the game's own content.
 */
#include "engine/audio/AudioManager.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Synth.h"
#include "tests/support/SceneFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace engine;

namespace {

// The static list keeps each document alive after the call, at an address that doesn't move as the
// list grows, so the returned node stays usable. The file name serves only as a label in messages.
JsonNode Doc(const char* text, std::string file = "test.json") {
    static std::vector<std::unique_ptr<nlohmann::json>> keep;
    keep.push_back(std::make_unique<nlohmann::json>(nlohmann::json::parse(text)));
    return JsonNode(*keep.back(), std::move(file));
}

// Loads the text into a bank of its own, so one broken case leaves nothing for the next. A load
// that succeeds gives "no error", which matches none of the expected messages.
std::string LoadError(const char* text) {
    try {
        SoundBank bank;
        bank.Load(Doc(text, "bank.json"));
    } catch (const ContentError& e) {
        return e.what();
    }
    return "no error";
}

// Gives the largest absolute sample from "from" up to but not including "to". The end is held to
// the clip's size, and an empty range gives 0.
int Peak(const AudioClip& clip, size_t from, size_t to) {
    int peak = 0;
    for (size_t i = from; i < std::min(to, clip.samples.size()); ++i)
        peak = std::max(peak, std::abs(int(clip.samples[i])));
    return peak;
}

// Small numbers that make the results easy to work out: Shot holds two voices at half volume, full
// up to 2 units away and silent from 12. Engine holds one voice and refuses more, and leaves its
// distances and bus to the defaults. Music gives its variations names that differ from their
// clips.
constexpr const char* kBank = R"({
  "clips": {
    "beep": { "length": 0.5, "parts": [ { "wave": "sine", "freq": 440 } ] },
    "boop": { "length": 0.5, "parts": [ { "wave": "square", "freq": 220 } ] },
    "hum":  { "length": 1.0, "parts": [ { "wave": "saw", "freq": 60 } ] }
  },
  "groups": {
    "Shot":    { "variations": [ "beep", "boop" ], "voices": 2, "pick": "sequence", "volume": 0.5,
                 "minDistance": 2, "maxDistance": 12 },
    "Engine":  { "variations": [ "hum" ], "loop": true, "voices": 1, "whenFull": "keep" },
    "Music":   { "variations": [ { "name": "Calm LOOP", "clip": "hum" }, { "name": "Tense", "clip": "beep" } ],
                 "loop": true, "voices": 1, "bus": "music" }
  }
})";

class AudioTest : public testing_support::SceneFixture {
protected:
    // The recorder has a member initializer, which runs before this body although the member is
    // declared further down, so the backend handed over is never null.
    AudioTest() {
        auto bank = std::make_shared<SoundBank>();
        bank->Load(Doc(kBank));
        audio().SetBank(bank);
        audio().SetBackend(recorder);
    }
    AudioManager& audio() { return scene().Service<AudioManager>(); }

    std::shared_ptr<NullAudioBackend> recorder = std::make_shared<NullAudioBackend>();
};

} // namespace

TEST(Synth, NoteNamesGiveEqualTemperedPitches) {
    // Each semitone is a factor of 2^(1/12) from A4 at 440 Hz. C#4 lies 8 semitones lower: 440 ×
    // 2^(-8/12) = 277.18.
    struct Case {
        const char* note;
        float hz;
    } cases[] = {{"A4", 440},      {"A3", 220},      {"C4", 261.63f},
                 {"C#4", 277.18f}, {"Bb2", 116.54f}, {"E7", 2637.02f}};
    for (const Case& c : cases)
        EXPECT_NEAR(NoteFrequency(c.note), c.hz, 0.05f) << c.note;
    // In turn: no such letter, no octave, a small letter, a sharp without octave, a trailing
    // character, and nothing. A bad name gives a negative frequency and doesn't throw, so callers
    // must test the sign.
    for (const char* bad : {"H4", "A", "a4", "C#", "A4x", ""})
        EXPECT_LT(NoteFrequency(bad), 0) << bad;
}

TEST(Synth, RecipeRendersItsLengthWithEnvelopeAndRests) {
    // Four steps of 0.25 fill the second exactly: note, rest, note, rest. The flat envelope leaves
    // the square wave at its gain, and half of the full scale 32767 gives a peak of about 16383.
    auto doc = Doc(R"({ "length": 1.0, "parts": [ { "wave": "square", "notes": "A4 - A4 -", "step": 0.25,
                        "gain": 0.5, "envelope": { "attack": 0, "decay": 0, "sustain": 1, "release": 0 } } ] })");
    AudioClip clip = RenderRecipe(doc, "pulse");
    ASSERT_EQ(clip.samples.size(), size_t(AudioClip::kSampleRate));
    EXPECT_NEAR(clip.length(), 1.0f, 1e-3f);
    const size_t quarter = clip.samples.size() / 4;
    EXPECT_NEAR(Peak(clip, 0, quarter), 16383, 2);       // a note at half gain
    // Starting 10 samples late keeps rounding at the edge of the step from letting the note before
    // count as part of the rest.
    EXPECT_EQ(Peak(clip, quarter + 10, 2 * quarter), 0); // the rest is silent
    EXPECT_GT(Peak(clip, 2 * quarter + 10, 3 * quarter), 16000);
}

TEST(Synth, NoiseIsTheSameEveryLoadAndFilteringSoftensIt) {
    const char* raw = R"({ "length": 0.2, "parts": [ { "wave": "noise", "seed": 3 } ] })";
    const char* soft = R"({ "length": 0.2, "parts": [ { "wave": "noise", "seed": 3,
                            "filter": { "type": "lowpass", "cutoff": 200 } } ] })";
    // The first two differ only in name, so equal samples show that the noise depends on the seed
    // and not on what the clip is called.
    AudioClip a = RenderRecipe(Doc(raw), "a"), b = RenderRecipe(Doc(raw), "b"),
              c = RenderRecipe(Doc(soft), "c");
    EXPECT_EQ(a.samples, b.samples);
    // Adds up the steps between neighbouring samples. High frequencies make large steps, so a
    // low-pass at 200 Hz must bring the sum below a fifth. The sums compare directly because both
    // clips have the same length.
    auto roughness = [](const AudioClip& clip) {
        double sum = 0;
        for (size_t i = 1; i < clip.samples.size(); ++i)
            sum += std::abs(clip.samples[i] - clip.samples[i - 1]);
        return sum;
    };
    EXPECT_LT(roughness(c), roughness(a) * 0.2);
}

TEST(SoundBankLoad, ErrorsNameTheFileAndPath) {
    // The expected text is searched for within the message, so a case may give only the path where
    // the exact wording doesn't matter.
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {R"({ "groups": { "A": { "variations": [ "missing" ] } } })",
         "bank.json: $.groups.A.variations[0]: no clip \"missing\""},
        {R"({ "clips": { "x": { "length": 0.1, "parts": [ { "wave": "organ", "freq": 3 } ] } } })",
         "$.clips.x.parts[0].wave"},
        {R"({ "clips": { "x": { "length": 0.1, "parts": [ { "wave": "sine", "notes": "A4 Q9", "step": 0.1 } ] } } })",
         "$.clips.x.parts[0].notes: expected note names"},
        {R"({ "clips": { "x": { "length": -1, "parts": [] } } })", "$.clips.x.length"},
        {R"({ "clips": { "x": { "length": 0.1, "parts": [ { "wave": "sine", "freq": 3 } ] } },
              "groups": { "A": { "variations": [ "x" ], "voices": 0 } } })",
         "$.groups.A.voices"},
        {R"({ "clips": { "x": { "length": 0.1, "parts": [ { "wave": "sine", "freq": 3 } ] } },
              "groups": { "A": { "variations": [ "x" ], "whenFull": "drop" } } })",
         "$.groups.A.whenFull"},
        {R"({ "sounds": {} })", "$.sounds: unknown member"},
    };
    for (const Case& c : cases)
        EXPECT_NE(LoadError(c.text).find(c.expected), std::string::npos) << LoadError(c.text);
}

// A headless game loads its banks silent: the same clips with the same lengths, and the same errors for a
// broken recipe, but no samples.
TEST(SoundBankLoad, SilentBanksKeepLengthsAndErrorsWithoutSamples) {
    Content::SetRoot(HOLDOUT_CONTENT_DIR);
    SoundBank heard;
    heard.LoadContentFolder("sound");
    // The switch belongs to the class and not to one bank, so it also reaches the bank that
    // LoadError creates. That call has to come before the switch is turned back.
    SoundBank::SetSilent(true);
    SoundBank silent;
    silent.LoadContentFolder("sound");
    const std::string error = LoadError(
        R"({ "clips": { "x": { "length": 0.1, "parts": [ { "wave": "sine", "notes": "A4 Q9", "step": 0.1 } ] } } })");
    // Turned back before the first ASSERT, since a failed one leaves the test at once and later
    // tests would then load clips without samples.
    SoundBank::SetSilent(false);

    ASSERT_EQ(silent.ClipCount(), heard.ClipCount());
    for (const char* group : {"BackgroundMusic", "AiRoar", "Heartbeat"}) {
        const SoundGroup* a = heard.FindGroup(group);
        const SoundGroup* b = silent.FindGroup(group);
        ASSERT_TRUE(a && b) << group;
        ASSERT_EQ(a->variations.size(), b->variations.size());
        for (size_t i = 0; i < a->variations.size(); ++i) {
            EXPECT_FALSE(a->variations[i].clip->samples.empty());
            EXPECT_TRUE(b->variations[i].clip->samples.empty());
            // Compared exactly: a voice ends by its clip's length, so a silent game must see the
            // same ends as one with sound.
            EXPECT_EQ(a->variations[i].clip->length(), b->variations[i].clip->length()) << group;
        }
    }
    EXPECT_NE(error.find("$.clips.x.parts[0].notes: expected note names"), std::string::npos) << error;
}

TEST(SoundBankLoad, ContentBanksLoadAndABrokenCopyFails) {
    Content::SetRoot(HOLDOUT_CONTENT_DIR);
    SoundBank bank;
    bank.LoadContentFolder("sound");
    const SoundGroup* music = bank.FindGroup("BackgroundMusic");
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->variations.size(), 17u);
    EXPECT_TRUE(music->loop);
    EXPECT_GE(music->FindVariation("Tavelo - MUSIC - Mystery"), 0);
    for (const char* group : {"DeathMusic", "Heartbeat", "AiRoar", "FootstepGrass", "VehicleIdle"})
        EXPECT_NE(bank.FindGroup(group), nullptr) << group;

    // This is a copy in memory, so the change below never reaches the content file.
    nlohmann::json broken = LoadJsonFile(Content::Root() / "sound/effects.json").raw();
    broken["groups"]["AiRoar"]["variations"][1] = "ai_roar_3";
    SoundBank other;
    try {
        other.Load(JsonNode(broken, "sound/effects.json"));
        FAIL() << "a variation naming a missing clip loaded";
    } catch (const ContentError& e) {
        EXPECT_STREQ(
            e.what(),
            "sound/effects.json: $.groups.AiRoar.variations[1]: no clip \"ai_roar_3\" in the sound banks");
    }
}

TEST_F(AudioTest, PlayRecordsGroupVariationAndVolume) {
    VoiceId a = audio().Play("Shot", 0.8f);
    VoiceId b = audio().PlayVariation("Music", "Tense", 0.6f);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    ASSERT_EQ(recorder->Plays().size(), 2u);
    const auto& shot = recorder->Plays()[0];
    EXPECT_EQ(shot.voice.group, "Shot");
    EXPECT_EQ(shot.voice.variation, "beep");  // in sequence, first one first
    EXPECT_FLOAT_EQ(shot.voice.volume, 0.4f); // requested × the group's 0.5
    EXPECT_FALSE(shot.voice.spatial);
    EXPECT_EQ(recorder->Plays()[1].voice.variation, "Tense");
    EXPECT_TRUE(recorder->Plays()[1].voice.loop);
    EXPECT_TRUE(audio().IsPlaying("Music"));
    // Id 0 means that nothing was played, both for a variation the group lacks and for an empty
    // group name.
    EXPECT_EQ(audio().PlayVariation("Music", "Nope"), 0u);
    EXPECT_EQ(audio().Play(""), 0u);
}

TEST_F(AudioTest, UnknownGroupPlaysNothingAndWarnsOnce) {
    EXPECT_EQ(audio().Play("Nope"), 0u);
    EXPECT_EQ(audio().PlayAt("Nope", {1, 2, 3}), 0u);
    EXPECT_TRUE(recorder->Plays().empty());
    // The two requests came through different calls, Play and PlayAt, and still share a single
    // warning.
    EXPECT_EQ(log.Count("Sound group \"Nope\" is not in any sound bank"), 1u);
}

TEST_F(AudioTest, VoiceLimitKeepsOrReplaces) {
    // Asked every frame, a keeping group holds one voice.
    for (int i = 0; i < 10; ++i) {
        // The group allows one voice and keeps it when full, so the nine later requests start
        // nothing.
        audio().Play("Engine");
        Step();
    }
    EXPECT_EQ(audio().PlayingCount("Engine"), 1);
    EXPECT_EQ(recorder->PlaysOf("Engine").size(), 1u);

    // Shot doesn't say what to do when full, so its third request shows the default, which is to
    // replace.
    VoiceId first = audio().Play("Shot");
    audio().Play("Shot");
    VoiceId third = audio().Play("Shot");
    EXPECT_EQ(audio().PlayingCount("Shot"), 2);
    EXPECT_FALSE(recorder->IsLive(first)); // the oldest made room
    EXPECT_TRUE(recorder->IsLive(third));
}

TEST_F(AudioTest, OneShotsEndAfterTheirClipAndLoopsDoNot) {
    VoiceId shot = audio().Play("Shot");
    audio().Play("Engine");
    // The clip lasts 0.5 seconds, so the voice still plays at 0.45 and is over at 0.55. Engine's
    // clip lasts 1 second and is still heard after 3.55 because it loops.
    RunFor(0.45f);
    EXPECT_TRUE(audio().IsVoicePlaying(shot));
    RunFor(0.1f);
    EXPECT_FALSE(audio().IsVoicePlaying(shot));
    EXPECT_FALSE(recorder->IsLive(shot));
    RunFor(3.0f);
    EXPECT_TRUE(audio().IsPlaying("Engine"));
}

TEST_F(AudioTest, VoicesRunOnRealTimeWhileTheGameIsPaused) {
    Time::SetTimeScale(0);
    VoiceId shot = audio().Play("Shot");
    RunFor(0.6f);
    EXPECT_FALSE(audio().IsVoicePlaying(shot));
    // The time scale is shared by the whole process, so it is put back for the tests that follow.
    Time::SetTimeScale(1);
}

TEST_F(AudioTest, StopAllAndStopEverything) {
    audio().Play("Shot");
    audio().Play("Shot");
    VoiceId engine = audio().Play("Engine");
    audio().StopAll("Shot");
    EXPECT_FALSE(audio().IsPlaying("Shot"));
    EXPECT_TRUE(recorder->IsLive(engine));
    audio().Play("Music");
    audio().StopEverything();
    EXPECT_EQ(recorder->LiveCount(), 0u);
    EXPECT_FALSE(audio().IsPlaying("Engine"));
}

TEST_F(AudioTest, FadeOutLowersTheGainThenStops) {
    VoiceId v = audio().Play("Engine");
    audio().FadeOutAll("Engine", 1.0f);
    RunFor(0.5f);
    // Half of a one-second fade has passed, so about half the gain is left.
    EXPECT_NEAR(recorder->Gain(v), 0.5f, 0.05f);
    EXPECT_TRUE(audio().IsPlaying("Engine"));
    // A fading voice leaves room: the group may start a fresh one.
    VoiceId fresh = audio().Play("Engine");
    EXPECT_NE(fresh, 0u);
    EXPECT_EQ(audio().PlayingCount("Engine"), 2);
    // This brings the fade to 1.05 seconds, just past its end. The new voice keeps full gain
    // because a fade belongs to the voices it was asked for and not to the group.
    RunFor(0.55f);
    EXPECT_FALSE(audio().IsVoicePlaying(v));
    EXPECT_TRUE(audio().IsVoicePlaying(fresh));
    EXPECT_NEAR(recorder->Gain(fresh), 1.0f, 1e-4f);
}

TEST_F(AudioTest, PositionedSoundsFadeWithDistanceAndPan) {
    auto& listener = Create("Listener");
    audio().SetListener(&listener.transform());
    // At 7 units the falloff is (12 - 7) / (12 - 2) = 0.5, and the group's volume of 0.5 makes it
    // 0.25. At 1 unit the sound is inside the full range, and from 12 on it is silent, though the
    // voice is still started and recorded. Pan runs from -1 on the left to 1 on the right.
    struct Case {
        Vector3 at;
        float gain, pan;
    } cases[] = {{{0, 0, 1}, 0.5f, 0}, {{7, 0, 0}, 0.25f, 1}, {{-12, 0, 0}, 0, -1}, {{0, 0, 30}, 0, 0}};
    for (const Case& c : cases) {
        VoiceId v = audio().PlayAt("Shot", c.at);
        const auto& played = recorder->Plays().back();
        EXPECT_EQ(played.voice.id, v);
        EXPECT_TRUE(played.voice.spatial);
        EXPECT_EQ(played.voice.position, c.at);
        EXPECT_NEAR(played.gain, c.gain, 1e-4f) << c.at.x << "," << c.at.z;
        EXPECT_NEAR(played.pan, c.pan, 1e-4f);
        // Frees the voice so that the group's limit of two doesn't come into play in later cases.
        audio().StopAll("Shot");
    }
}

TEST_F(AudioTest, AttachedSoundsFollowTheirTransform) {
    auto& listener = Create("Listener");
    audio().SetListener(&listener.transform());
    auto& car = Create("Car");
    VoiceId v = audio().PlayAttached("Engine", car.transform());
    EXPECT_NEAR(recorder->Gain(v), 1.0f, 1e-4f);
    car.transform().SetPosition({0, 0, 20.5f}); // halfway between 1 and 40
    // The gain follows the transform when the scene steps. With the distances 1 and 40 it becomes
    // (40 - 20.5) / (40 - 1) = 0.5.
    Step();
    EXPECT_NEAR(recorder->Gain(v), 0.5f, 1e-3f);
    // The voice outlives the object it was attached to, so it must not depend on that transform
    // from here on.
    Destroy(car);
    Step(2);
    EXPECT_TRUE(audio().IsVoicePlaying(v)); // keeps playing where the object was
}

TEST_F(AudioTest, BusVolumeScalesItsVoices) {
    // Only Music names this bus, so Engine must keep its full gain.
    audio().SetBusVolume(AudioBus::Music, 0.5f);
    VoiceId music = audio().Play("Music");
    VoiceId engine = audio().Play("Engine");
    EXPECT_NEAR(recorder->Gain(music), 0.5f, 1e-4f);
    EXPECT_NEAR(recorder->Gain(engine), 1.0f, 1e-4f);
}

TEST_F(AudioTest, AudioSourcePlaysRestartsFollowsVolumeAndStopsWhenDisabled) {
    auto& go = Create("Speaker");
    auto& source = go.AddComponent<AudioSource>();
    ASSERT_TRUE(source.SetClip("hum"));
    // A name the bank doesn't know is reported by the result and doesn't throw.
    EXPECT_FALSE(source.SetClip("nope"));
    source.SetClip("beep");
    source.Play();
    EXPECT_TRUE(source.isPlaying());
    RunFor(0.3f);
    // The clip lasts 0.5 seconds. Without the restart it would be over 0.6 seconds in, where the
    // next check still finds it playing; counted from the restart it ends during the third run.
    source.Play(); // from the start again
    RunFor(0.3f);
    EXPECT_TRUE(source.isPlaying());
    source.SetVolume(0.25f);
    VoiceId voice = recorder->Plays().back().voice.id;
    // No step lies between the two calls, so the volume must reach a voice that is already playing
    // at once.
    EXPECT_NEAR(recorder->Gain(voice), 0.25f, 1e-4f);
    RunFor(0.3f);
    EXPECT_FALSE(source.isPlaying());

    source.loop = true;
    source.Play();
    // The one-shot plays beside the loop and doesn't replace it, which makes two live voices. Its
    // own 0.5 is multiplied by the source's volume: 0.5 × 0.25 = 0.125.
    source.PlayOneShot(audio().bank().FindClip("boop"), 0.5f);
    EXPECT_EQ(recorder->LiveCount(), 2u);
    EXPECT_NEAR(recorder->Plays().back().gain, 0.125f, 1e-4f);
    // Switching the object off must end both voices, the one-shot as well as the loop.
    go.SetActive(false);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(recorder->LiveCount(), 0u);
}
