/*
 * Drives the music and sound components in a test scene and checks what reaches the audio backend.
 * The fixture gives the scene's AudioManager the real sound bank and a recording backend, so a
 * test acts on a component, advances frames with Step where needed, and reads the recorded plays.
 * A component's own start happens in the first Step, so fields and event wiring have to be in
 * place before it. The last test stands apart and only parses JSON held in memory.
 */
#include "engine/audio/AudioManager.h"
#include "engine/audio/AudioSource.h"
#include "game/Level/MusicBuilder.h"
#include "game/Manager/MusicManager.h"
#include "game/Sound/DSoundStart.h"
#include "game/Sound/SoundDB.h"
#include "tests/support/SceneFixture.h"

#include <gtest/gtest.h>

using namespace Quarn::Manager;

namespace {

// The banks of content/sound, loaded once for the suite.
std::shared_ptr<const engine::SoundBank> ContentBank() {
    // The static's initializer runs on the first call alone, and later callers share the same
    // const bank. The content root is set before loading because the folder is named relative to
    // it.
    static std::shared_ptr<const engine::SoundBank> bank = [] {
        engine::Content::SetRoot(HOLDOUT_CONTENT_DIR);
        auto b = std::make_shared<engine::SoundBank>();
        b->LoadContentFolder("sound");
        return b;
    }();
    return bank;
}

class MusicTest : public testing_support::SceneFixture {
protected:
    // Members are initialized before the constructor body, so recorder already exists here
    // although it is declared last. Each test gets a new fixture and so starts with an empty
    // record.
    MusicTest() {
        audio().SetBank(ContentBank());
        audio().SetBackend(recorder);
    }
    engine::AudioManager& audio() { return scene().Service<engine::AudioManager>(); }
    // Adds a configured MusicManager that has not started yet: nothing plays until the caller
    // steps the scene. The distinct volumes 0.7 and 0.9 let a test tell which field a play used.
    MusicManager& Music(BackgounrdMusicType type = BackgounrdMusicType::萧瑟荒野) {
        auto& m = Create("MusicManager").AddComponent<MusicManager>();
        m.BackgoundSound = "BackgroundMusic";
        m.backgounrdMusicType = type;
        m.BackgroundVolume = 0.7f;
        m.DeathMusicSound = "DeathMusic";
        m.DeathMusicVolume = 0.9f;
        return m;
    }

    std::shared_ptr<engine::NullAudioBackend> recorder = std::make_shared<engine::NullAudioBackend>();
};

} // namespace

TEST_F(MusicTest, EachTrackPlaysItsVariationOfTheBackgroundGroup) {
    // Indexed by the enum's numeric value, so the order here must follow the enum; moving an
    // enumerator changes the track expected for it.
    const char* table[] = {"Desert Ambience LOOP1",
                           "Encryption Ambient LOOP",
                           "Slow Danger",
                           "Rising Danger LOOP",
                           "Relentless Danger LOOP",
                           "Pulsing Ambience LOOP",
                           "Drum Danger LOOP",
                           "Tavelo - MUSIC - Mystery",
                           "Loneliness LOOP",
                           "Lonely House",
                           "Melancholy Ambience",
                           "Music Box LOOP",
                           "Childrens Game Loop",
                           "Country Title Loop",
                           "Upbeat City LOOP",
                           "Teddy SHORT",
                           "Playtime LOOP"};
    MusicManager& music = Music();
    Step();
    // Drops the play made by the start, so that after switching to value n the record holds
    // exactly n + 1 plays.
    recorder->Clear();
    for (int value = 0; value < 17; ++value) {
        music.SwitchBackground(BackgounrdMusicType(value), 0.5f);
        // ASSERT stops the test when a switch added no play, as back() would then read the
        // previous track or an empty list.
        ASSERT_EQ(recorder->Plays().size(), size_t(value + 1)) << value;
        const auto& played = recorder->Plays().back().voice;
        EXPECT_EQ(played.group, "BackgroundMusic");
        EXPECT_EQ(played.variation, table[value]) << value;
        EXPECT_FALSE(played.spatial);
        EXPECT_TRUE(played.loop);
    }
    // One background track at a time: each switch replaces the last.
    EXPECT_EQ(audio().PlayingCount("BackgroundMusic"), 1);
}

TEST_F(MusicTest, ValuesOutsideTheTablePlayNothing) {
    MusicManager& music = Music();
    Step();
    recorder->Clear();
    // 17 is the first value past the table's last index, 16, and -1 lies below its start. The enum
    // type does not keep such values out, so the switch has to cope with them.
    for (int value : {17, 18, 100, -1})
        music.SwitchBackground(BackgounrdMusicType(value), 1);
    EXPECT_TRUE(recorder->Plays().empty());
    EXPECT_EQ(BackgroundVariation(BackgounrdMusicType(17)), "");
}

TEST_F(MusicTest, StartPlaysTheLevelTrackAtTheBackgroundVolume) {
    Music(BackgounrdMusicType::谜云重重);
    EXPECT_TRUE(recorder->Plays().empty()); // nothing before the component starts
    Step();
    ASSERT_EQ(recorder->Plays().size(), 1u);
    const auto& played = recorder->Plays()[0].voice;
    EXPECT_EQ(played.variation, "Tavelo - MUSIC - Mystery");
    const float groupVolume = ContentBank()->FindGroup("BackgroundMusic")->volume;
    // The component's volume is scaled by the group's own, read from the bank so that the test
    // keeps holding when the content is rebalanced.
    EXPECT_FLOAT_EQ(played.volume, 0.7f * groupVolume);
    Step(120);
    EXPECT_EQ(recorder->Plays().size(), 1u); // nothing more per frame
    EXPECT_TRUE(audio().IsPlaying("BackgroundMusic"));
}

TEST_F(MusicTest, WiredToALandingTheBackgroundWaitsForIt) {
    Music(BackgounrdMusicType::谜云重重);
    engine::EventHook<> landing;
    // Wired before the first Step, because an unwired manager starts its track there, as the test
    // above shows. The 60 frames that follow must stay silent.
    Quarn::Level::StartMusicOnLanding(scene(), landing);
    Step(60);
    EXPECT_FALSE(audio().IsPlaying("BackgroundMusic"));
    landing.Invoke();
    // No Step lies between the invoke and this check: the track starts within the event call
    // itself.
    EXPECT_TRUE(audio().IsPlaying("BackgroundMusic"));
    EXPECT_EQ(recorder->Plays().back().voice.variation, "Tavelo - MUSIC - Mystery");
}

TEST_F(MusicTest, DeathMusicPlaysWhenWired) {
    MusicManager& music = Music();
    Step();
    // The method is reached by its name as a string, so renaming it would compile and fail only
    // here. The background track is already in the record from the Step, hence back() for the
    // newest play.
    EXPECT_TRUE(music.gameObject().SendMessage("PlayDeathMusic"));
    const auto& played = recorder->Plays().back().voice;
    EXPECT_EQ(played.group, "DeathMusic");
    EXPECT_FLOAT_EQ(played.volume, 0.9f * ContentBank()->FindGroup("DeathMusic")->volume);
    EXPECT_FALSE(played.spatial);
}

TEST_F(MusicTest, DSoundStartPlaysItsSourceFromTheStart) {
    auto& go = Create("Crate");
    auto& source = go.AddComponent<engine::AudioSource>();
    // The clip must be found in the bank, or the play counts below would say nothing about
    // DSoundStart.
    ASSERT_TRUE(source.SetClip("ui_click"));
    auto& starter = go.AddComponent<DSoundStart>();
    starter.PlaySound(); // no source yet: nothing
    EXPECT_TRUE(recorder->Plays().empty());
    starter.audioSource = &source;
    starter.PlaySound();
    // Called once directly and once by name. Both calls are recorded as plays, yet one voice stays
    // live, since the source stops its earlier voice when it starts again.
    EXPECT_TRUE(go.SendMessage("PlaySound"));
    ASSERT_EQ(recorder->Plays().size(), 2u);
    EXPECT_EQ(recorder->LiveCount(), 1u); // the second call restarted it
    EXPECT_TRUE(source.isPlaying());
}

TEST(SoundDBLoad, ReadsTheThreeGroupNamesAndRejectsOthers) {
    nlohmann::json good = {
        {"DestorySound", "BuildingDestroy"}, {"ReBackSound", "BuildingReBack"}, {"UpLevelSound", ""}};
    Quarn::Sound::SoundDB db = Quarn::Sound::SoundDB::FromJson(engine::JsonNode(good, "buildings.json"));
    EXPECT_EQ(db.DestorySound, "BuildingDestroy");
    EXPECT_EQ(db.ReBackSound, "BuildingReBack");
    EXPECT_EQ(db.UpLevelSound, "");
    // Keys must match the spelling the loader expects: this object has DestroySound where the good
    // one has DestorySound, and loading throws instead of leaving the field unset.
    nlohmann::json bad = {{"DestroySound", "x"}, {"ReBackSound", ""}, {"UpLevelSound", ""}};
    EXPECT_THROW(Quarn::Sound::SoundDB::FromJson(engine::JsonNode(bad, "buildings.json")),
                 engine::ContentError);
}
