/*
 * Checks the player's vitals frame by frame: the injured limp, stamina and regeneration, hits,
 * death, revival with its timed invincibility, and healing items. The fixture builds a character
 * from the vitals component, a motor, a capsule and a child model with an animator, beside a tips
 * display and an audio backend that records plays. Tests set fields, advance time with Step or
 * RunFor, then read the counters, plays and animator. Many take one Step first, so that start-up
 * has captured the run speed before anything changes it.
 */
#include "engine/anim/Animator.h"
#include "engine/audio/AudioManager.h"
#include "engine/core/Random.h"
#include "engine/physics/CharacterController.h"
#include "engine/ui/Text.h"
#include "game/Controller/CharacterMotor.h"
#include "game/Controller/QCharacterController.h"
#include "game/Item/DrugDB.h"
#include "game/Item/FoodDB.h"
#include "game/Item/ResourceDB.h"
#include "game/Ui/ToolTipsUI.h"
#include "tests/support/SceneFixture.h"

#include <nlohmann/json.hpp>

using namespace engine;
using Quarn::Controller::CharacterMotor;
using Quarn::Controller::QCharacterController;
namespace Item = Quarn::Item;

namespace {

// Sixty steps of this length make one second, so rates per second can be read straight off the
// expected values.
constexpr float kDt = 1.0f / 60.0f;
constexpr const char* kReviveTip = "您的角色已复活，并获得10秒的无敌时间!";

// Holds the four groups the fixture assigns to the character. Heartbeat and Pain loop, so they go
// on playing until stopped, and that lets the limp test see recovery end them.
std::shared_ptr<const SoundBank> TestBank() {
    auto bank = std::make_shared<SoundBank>();
    const char* text = R"({
        "clips": { "tone": { "length": 0.2, "parts": [ { "wave": "sine", "freq": 440 } ] } },
        "groups": { "Hit": { "variations": [ "tone" ] },
                    "Death": { "variations": [ "tone" ] },
                    "Heartbeat": { "variations": [ "tone" ], "loop": true, "voices": 8 },
                    "Pain": { "variations": [ "tone" ], "loop": true, "voices": 8 } } })";
    bank->Load(JsonNode(nlohmann::json::parse(text), "vitals-bank.json"));
    return bank;
}

// Dead is entered through a bool and Hit through a trigger, both from any state. The limp is a
// second layer that starts at weight 0, and the character code shows it by raising that weight.
std::shared_ptr<const AnimatorController> PlayerAnimator() {
    const char* text = R"({
        "parameters": { "Death": { "type": "bool" }, "RandomIdle": { "type": "float" },
                        "BeBigAttack": { "type": "trigger" },
                        "BeAttackDirectionX": { "type": "float" }, "BeAttackDirectionY": { "type": "float" } },
        "layers": [
          { "name": "Base", "weight": 1, "default": "Idle",
            "states": [ { "name": "Idle", "length": 1, "loop": true },
                        { "name": "Hit", "length": 0.5 },
                        { "name": "Dead", "length": 1 } ],
            "anyState": [ { "to": "Dead", "conditions": [ { "parameter": "Death", "mode": "if" } ] },
                          { "to": "Hit", "conditions": [ { "parameter": "BeBigAttack", "mode": "if" } ] } ] },
          { "name": "Injured", "weight": 0, "default": "Limp",
            "states": [ { "name": "Limp", "length": 1, "loop": true } ] } ] })";
    return AnimatorController::Load(JsonNode(nlohmann::json::parse(text), "player-anim.json"));
}

// Health begins at 50 of 100, and the expected results build on that: a hit for 5 leaves 45, and
// one for 25 lands exactly on the limp threshold. The run speeds 6 and 3 tell healthy from
// injured.
class Vitals : public testing_support::SceneFixture {
protected:
    Vitals() {
        audio().SetBackend(backend);
        audio().SetBank(TestBank());

        auto& tipObject = Create("Tips");
        tipText = &tipObject.AddComponent<Text>();
        tips = &tipObject.AddComponent<Quarn::Ui::ToolTipsUI>();
        tips->WarningText = tipText;

        auto& player = Create("Player");
        motor = &player.AddComponent<CharacterMotor>();
        motor->ActiveController = true;
        motor->RunSpeed = 6;
        capsule = &player.AddComponent<CharacterController>();
        motor->characterController = capsule;
        animator = &Create("Model", &player.transform()).AddComponent<Animator>(PlayerAnimator());
        vitals = &player.AddComponent<QCharacterController>();
        vitals->MaxStamina = 100;
        vitals->InjureRunSpeed = 3;
        vitals->HitSound = "Hit";
        vitals->DeathSound = "Death";
        vitals->HeartbeatSound = "Heartbeat";
        vitals->InjureSound = "Pain";
        vitals->UpdateHealthEvent.AddListener([this](QCharacterController&) { ++healthEvents; });
        vitals->DeathEvent.AddListener([this] { ++deathEvents; });
        vitals->BeAttackEvent.AddListener([this] { ++hitEvents; });
    }
    AudioManager& audio() { return scene().Service<AudioManager>(); }
    size_t PlaysOf(const char* group) const { return backend->PlaysOf(group).size(); }
    std::vector<std::string> PlayedGroups() const {
        std::vector<std::string> out;
        for (const auto& p : backend->Plays())
            out.push_back(p.voice.group);
        return out;
    }
    float LimpWeight() const { return animator->GetLayerWeight(1); }

    // Shared with the audio manager so that tests can read the plays back. Member initialisers run
    // before the constructor's body, so the backend exists when SetBackend is called.
    std::shared_ptr<NullAudioBackend> backend = std::make_shared<NullAudioBackend>();
    Text* tipText = nullptr;
    Quarn::Ui::ToolTipsUI* tips = nullptr;
    CharacterMotor* motor = nullptr;
    CharacterController* capsule = nullptr;
    Animator* animator = nullptr;
    QCharacterController* vitals = nullptr;
    int healthEvents = 0, deathEvents = 0, hitEvents = 0;
};

// ---------------------------------------------------------------------------------------------
// Start

TEST_F(Vitals, StartCapturesRunSpeedSwitchesTheCloseCameraOffAndAnnouncesItself) {
    auto& camera = Create("CloseCamera", &vitals->transform());
    vitals->virtualCamera = &camera.AddComponent<Text>(); // any component on the camera's object
    std::vector<QCharacterController*> inits;
    vitals->InitEvent.AddListener([&](QCharacterController& v) { inits.push_back(&v); });
    // Left empty so that start-up has to find the motor on its own object.
    vitals->topDownController = nullptr;

    Step(3);
    EXPECT_FALSE(camera.activeSelf());
    EXPECT_EQ(vitals->topDownController.Get(), motor);
    EXPECT_FLOAT_EQ(vitals->InitRunSpeed, 6);
    EXPECT_EQ(inits, std::vector<QCharacterController*>{vitals});
}

// ---------------------------------------------------------------------------------------------
// Injured limp

TEST_F(Vitals, AQuarterOfFullHealthIsInjured) {
    // The limit is 25 of 100 and itself counts as injured, while 25.01 does not. One character
    // runs through the cases, so the limp is entered, left, entered and left again.
    struct Case {
        float health;
        bool injured;
    };
    for (const Case c : {Case{25, true}, Case{25.01f, false}, Case{0.5f, true}, Case{100, false}}) {
        SCOPED_TRACE(c.health);
        vitals->CurHealth = c.health;
        Step(1);
        EXPECT_FLOAT_EQ(LimpWeight(), c.injured ? 1 : 0);
        EXPECT_FLOAT_EQ(motor->RunSpeed, c.injured ? 3 : 6);
    }
}

TEST_F(Vitals, LeavingTheLimpRestoresTheRunSpeedOfTheGameStart) {
    vitals->OpenAudio = true;
    Step(1);
    // 50 - 80 is clamped to 0. The character limps but lives, since ChangeHalth does not kill; the
    // 50 added later puts it above the limit of 25.
    vitals->ChangeHalth(-80);
    Step(3);
    EXPECT_EQ(motor->RunSpeed, 3);
    // The pain and heartbeat requests repeat on every update while injured.
    EXPECT_EQ(PlaysOf("Heartbeat"), 3u);
    EXPECT_EQ(PlaysOf("Pain"), 3u);
    EXPECT_TRUE(audio().IsPlaying("Heartbeat"));
    EXPECT_TRUE(audio().IsPlaying("Pain"));

    motor->RunSpeed = 9; // some other change while limping is overwritten on recovery
    vitals->ChangeHalth(50);
    Step(1);
    EXPECT_FLOAT_EQ(LimpWeight(), 0);
    EXPECT_FLOAT_EQ(motor->RunSpeed, 6);
    EXPECT_FALSE(audio().IsPlaying("Heartbeat"));
    EXPECT_FALSE(audio().IsPlaying("Pain"));
}

TEST_F(Vitals, InjuredSoundsNeedOpenAudio) {
    vitals->CurHealth = 10;
    Step(5);
    EXPECT_EQ(PlaysOf("Heartbeat"), 0u);
    EXPECT_EQ(PlaysOf("Pain"), 0u);
    EXPECT_FLOAT_EQ(LimpWeight(), 1);
}

// ---------------------------------------------------------------------------------------------
// Stamina and regeneration

TEST_F(Vitals, StaminaDrainsWhileMovingAndRefillsOnlyStandingStill) {
    vitals->WalkConsumeStamina = 6;
    vitals->RunConsumeStamina = 12;
    vitals->CurStaminaReply = 30;
    vitals->CurStamina = 50;
    motor->isMove = true;

    // Each phase goes on from the stamina the last one left, so the order matters: 50 - 6 = 44, 44
    // - 12 = 32, 32 - 18 = 14 and so on. The refill of 30 per second shows in the phases with all
    // three flags off.
    struct Phase {
        bool walk, run, move;
        float expected; // after 60 frames
    };
    const Phase phases[] = {
        {true, false, true, 44},                           // walking
        {false, true, true, 32},                           // running
        {true, true, true, 14},                            // both flags drain together
        {false, false, true, 14},                          // moving without either flag: no drain, no refill
        {false, true, true, 2},    {false, true, true, 0}, // clamped at empty
        {false, false, false, 30}, {false, false, false, 60},
    };
    for (const Phase& p : phases) {
        motor->isWalk = p.walk, motor->isRun = p.run, motor->isMove = p.move;
        Step(60, kDt);
        EXPECT_NEAR(vitals->CurStamina, p.expected, 1e-3f) << p.walk << p.run << p.move;
    }
}

TEST_F(Vitals, ExhaustedRunnerDoesNotRefillUntilTheMoveInputIsReleased) {
    vitals->RunConsumeStamina = 50;
    vitals->CurStaminaReply = 20;
    vitals->CurStamina = 10;
    motor->isMove = motor->isRun = true;
    Step(60);
    EXPECT_EQ(vitals->CurStamina, 0);
    motor->isRun = false; // the stick is still held
    Step(60);
    EXPECT_EQ(vitals->CurStamina, 0);
    motor->isMove = false;
    Step(30);
    EXPECT_NEAR(vitals->CurStamina, 10, 1e-3f);
}

TEST_F(Vitals, RegenerationStopsAtTheMaximumAndRaisesNothing) {
    // One frame adds 60 / 60 = 1, far more than the 0.01 lacking, so both values must be cut to
    // the exact maximum. Regeneration does not raise UpdateHealthEvent, so a listener is not told
    // of it.
    vitals->CurHealth = 99.99f;
    vitals->CurHealthReply = 60;
    vitals->CurStamina = vitals->MaxStamina - 0.01f;
    vitals->CurStaminaReply = 60;
    motor->isMove = false;
    Step(1, kDt);
    EXPECT_EQ(vitals->CurHealth, vitals->MaxHealth);
    EXPECT_EQ(vitals->CurStamina, vitals->MaxStamina);
    Step(5, kDt);
    EXPECT_EQ(vitals->CurHealth, vitals->MaxHealth);
    EXPECT_EQ(vitals->CurStamina, vitals->MaxStamina);
    EXPECT_EQ(healthEvents, 0);
}

TEST_F(Vitals, ConsumeStaminaStaysWithinEmptyAndFull) {
    vitals->CurStamina = 50;
    vitals->ConsumeStamina(80);
    EXPECT_EQ(vitals->CurStamina, 0);
    // A negative cost gives stamina back and is held to the maximum of 100, just as the drain is
    // held to 0.
    vitals->ConsumeStamina(-500);
    EXPECT_EQ(vitals->CurStamina, 100);
}

TEST_F(Vitals, FlameUpdateRunsTheVitalsOnlyEveryNthFrame) {
    vitals->WalkConsumeStamina = 60;
    motor->isWalk = motor->isMove = true;
    vitals->OpenFlameUpdate = true;
    vitals->FlameUpdate = 4;
    Step(1); // start
    const float before = vitals->CurStamina;
    // Eight frames in a row contain two multiples of four wherever the count stands, so the
    // starting frame does not matter. Each update drains 60 / 60 = 1; the time of the skipped
    // frames is not made up.
    Step(8, kDt);
    EXPECT_NEAR(before - vitals->CurStamina, 2.0f, 1e-3f); // two updates of one frame's drain each
}

TEST_F(Vitals, FlameUpdatePeriodBelowOneFrameMeansEveryFrame) {
    vitals->WalkConsumeStamina = 60;
    motor->isWalk = motor->isMove = true;
    vitals->OpenFlameUpdate = true;
    // A period of 0 cannot divide a frame count, so it has to act like 1: eight frames drain 8 ×
    // 1.
    vitals->FlameUpdate = 0;
    Step(1);
    const float before = vitals->CurStamina;
    Step(8, kDt);
    EXPECT_NEAR(before - vitals->CurStamina, 8.0f, 1e-3f);
}

// ---------------------------------------------------------------------------------------------
// Hits, death and revival

TEST_F(Vitals, KillingHitPlaysHitThenDeathAndRaisesEachHookOnce) {
    Random::Script({2});
    vitals->CurHealth = 20;
    Step(1);
    vitals->BeAttack(30);

    // No Step since the hit: health, flags, capsule, sounds and events change inside BeAttack. The
    // animator's state has to wait for the next frame.
    EXPECT_EQ(vitals->CurHealth, 0);
    EXPECT_TRUE(vitals->isDead);
    EXPECT_TRUE(motor->isDead);
    EXPECT_FALSE(capsule->enabled());
    EXPECT_EQ(PlayedGroups(), (std::vector<std::string>{"Hit", "Death"}));
    EXPECT_EQ(healthEvents, 1);
    EXPECT_EQ(deathEvents, 1);
    EXPECT_TRUE(animator->GetBool("Death"));
    EXPECT_FLOAT_EQ(animator->GetFloat("RandomIdle"), 2);
    Step(1);
    EXPECT_TRUE(animator->IsInState(0, "Dead"));
}

TEST_F(Vitals, DeadCharacterIgnoresFurtherHitsAndStopsUpdating) {
    vitals->CurHealth = 10;
    // Refill rates above zero would expose an update that still ran: half a second at 5 would add
    // 2.5 to both values.
    vitals->CurHealthReply = 5;
    vitals->CurStaminaReply = 5;
    vitals->CurStamina = 10;
    Step(1);
    vitals->BeAttack(20);
    ASSERT_EQ(deathEvents, 1);
    backend->Clear();
    const float stamina = vitals->CurStamina;

    vitals->BeAttack(10);
    vitals->BeAttack(10, Vector3::Zero(), Vector3{0, 0, -3});
    Step(30);
    EXPECT_EQ(deathEvents, 1);
    EXPECT_EQ(healthEvents, 1);
    // Still 0 after the killing blow as well: BeAttackEvent belongs to the overload that takes
    // positions, not to the one with damage alone.
    EXPECT_EQ(hitEvents, 0);
    EXPECT_TRUE(backend->Plays().empty());
    EXPECT_EQ(vitals->CurHealth, 0);
    EXPECT_EQ(vitals->CurStamina, stamina);
    EXPECT_FALSE(vitals->CanUseItem());
}

TEST_F(Vitals, UnsetHitSoundIsSkipped) {
    vitals->HitSound.clear();
    Step(1);
    vitals->BeAttack(5);
    EXPECT_EQ(vitals->CurHealth, 45);
    EXPECT_TRUE(backend->Plays().empty());
}

TEST_F(Vitals, DirectionalHitReactsTowardTheBlowInTheCharactersOwnFrame) {
    vitals->transform().SetRotation(Quaternion::Euler(0, 90, 0)); // facing +X: -Z is its right
    Step(1);
    // The third argument is where the blow came from; the second has no effect on the direction.
    // From z = -5 the push runs along +Z, the left of a character facing +X, and it is normalised,
    // so 5 units give -1.
    vitals->BeAttack(10, Vector3{9, 9, 9}, Vector3{0, 0, -5});

    EXPECT_EQ(vitals->CurHealth, 40);
    EXPECT_EQ(hitEvents, 1);
    EXPECT_EQ(PlaysOf("Hit"), 1u);
    // Pushed from its right toward its left.
    EXPECT_NEAR(animator->GetFloat("BeAttackDirectionX"), -1, 1e-4f);
    EXPECT_NEAR(animator->GetFloat("BeAttackDirectionY"), 0, 1e-4f);
    Step(1);
    EXPECT_TRUE(animator->IsInState(0, "Hit"));
}

TEST_F(Vitals, DirectionalHitFromTheSameSpotHasNoDirection) {
    Step(1);
    // The source equals the character's position, which leaves a zero vector with no length to
    // divide by; both parameters must come out as 0 and not as NaN.
    vitals->BeAttack(1, Vector3::Zero(), vitals->transform().position());
    EXPECT_EQ(animator->GetFloat("BeAttackDirectionX"), 0);
    EXPECT_EQ(animator->GetFloat("BeAttackDirectionY"), 0);
}

TEST_F(Vitals, DirectionalHitSwitchesTheLimpAtOnce) {
    Step(1);
    // 50 - 25 = 25 is just injured, and no Step follows, so the hit itself applies the limp. Later
    // 25 + 60 - 1 = 84 lifts it in the same way.
    vitals->BeAttack(25, Vector3::Zero(), Vector3{1, 0, 0});
    EXPECT_FLOAT_EQ(LimpWeight(), 1);
    EXPECT_FLOAT_EQ(motor->RunSpeed, 3);

    vitals->ChangeHalth(60);
    vitals->BeAttack(1, Vector3::Zero(), Vector3{1, 0, 0});
    EXPECT_FLOAT_EQ(LimpWeight(), 0);
    EXPECT_FLOAT_EQ(motor->RunSpeed, 6);
}

TEST_F(Vitals, DirectionalKillingHitDiesWithoutTheHitReaction) {
    vitals->CurHealth = 5;
    Step(1);
    vitals->BeAttack(8, Vector3::Zero(), Vector3{1, 0, 0});
    EXPECT_TRUE(vitals->isDead);
    EXPECT_EQ(deathEvents, 1);
    // The hit event is raised even when the blow kills, though the animator ends up in Dead and
    // not in Hit.
    EXPECT_EQ(hitEvents, 1);
    Step(1);
    EXPECT_TRUE(animator->IsInState(0, "Dead"));
}

TEST_F(Vitals, ReviveRestoresTheCharacterWithTenSecondsOfInvincibility) {
    Step(1);
    vitals->Death();
    motor->ActiveController = false;
    animator->SetEnabled(false);
    healthEvents = 0;

    vitals->Revive();
    EXPECT_FALSE(vitals->isDead);
    EXPECT_FALSE(motor->isDead);
    EXPECT_TRUE(motor->ActiveController);
    EXPECT_TRUE(capsule->enabled());
    EXPECT_TRUE(animator->enabled());
    EXPECT_FALSE(animator->GetBool("Death"));
    EXPECT_EQ(vitals->CurHealth, 100);
    EXPECT_EQ(healthEvents, 1); // health displays learn of the full health
    EXPECT_EQ(tipText->text(), kReviveTip);
    EXPECT_TRUE(vitals->OpenInvincible);
    EXPECT_TRUE(vitals->CanUseItem());

    backend->Clear();
    healthEvents = 0;
    // Still inside the ten seconds: both overloads must do nothing, without damage, events or
    // sounds. The 0.2 s afterwards brings the total to 10.1 and a blow counts again.
    RunFor(9.9f);
    vitals->BeAttack(40);
    EXPECT_EQ(vitals->CurHealth, 100);
    EXPECT_EQ(healthEvents, 0);
    EXPECT_TRUE(backend->Plays().empty());
    vitals->BeAttack(40, Vector3::Zero(), Vector3{1, 0, 0});
    EXPECT_EQ(hitEvents, 0);

    RunFor(0.2f);
    EXPECT_FALSE(vitals->OpenInvincible);
    vitals->BeAttack(40);
    EXPECT_EQ(vitals->CurHealth, 60);
}

TEST_F(Vitals, InvincibilityFollowsGameTime) {
    Step(1);
    vitals->Revive();
    // At scale 0 game time stands still, so these 20 s use up none of the ten. The scale is global
    // and has to go back to 1 before the timer can run out.
    Time::SetTimeScale(0);
    RunFor(20);
    EXPECT_TRUE(vitals->OpenInvincible);
    Time::SetTimeScale(1);
    RunFor(10.1f);
    EXPECT_FALSE(vitals->OpenInvincible);
}

TEST_F(Vitals, SecondReviveDoesNotExtendTheFirstTimer) {
    Step(1);
    vitals->Revive();
    RunFor(5);
    vitals->Revive();
    // 10.1 s after the first revival but only 5.1 s after the second: the first one sets the end.
    RunFor(5.1f);
    EXPECT_FALSE(vitals->OpenInvincible);
}

// A driver is hidden inside its vehicle, which ends the character's timers: the invincibility of a revival
// must still end ten seconds after it, not last for the rest of the game.
TEST_F(Vitals, InvincibilityEndsOnTimeWhenTheCharacterWasHiddenMeanwhile) {
    // The end falls at 10 s whatever happens between: hidden from 2 to 14 s, it has passed on
    // return, while returns at 5 and 9.5 s still find the character protected.
    struct Case {
        float hideAfter, hiddenFor; // seconds after the revival, and how long hidden
        bool invincibleOnReturn;
    };
    for (const Case c : {Case{2, 12, false}, Case{2, 3, true}, Case{9, 0.5f, true}}) {
        SCOPED_TRACE(testing::Message() << "hidden " << c.hiddenFor << " s from " << c.hideAfter << " s");
        vitals->CurHealth = 100;
        Step(1);
        vitals->Revive();
        RunFor(c.hideAfter);
        vitals->gameObject().SetActive(false);
        RunFor(c.hiddenFor);
        vitals->gameObject().SetActive(true);
        Step(1);
        EXPECT_EQ(vitals->OpenInvincible, c.invincibleOnReturn);
        // Ten seconds and a little after the revival, every case can be struck.
        RunFor(10.2f - c.hideAfter - c.hiddenFor);
        // The wait before this is 5.2 or 0.7 s for the two early returns. For the return at 14 s
        // it works out below zero, as the end is already past.
        EXPECT_FALSE(vitals->OpenInvincible);
        vitals->BeAttack(40);
        EXPECT_EQ(vitals->CurHealth, 60);
    }
}

TEST_F(Vitals, ChangeHalthKeepsHealthWithinZeroAndMaximum) {
    std::vector<float> seen;
    // Records health as a listener sees it: 50 + 80 arrives as 100 and 100 - 250 as 0, so the
    // value is clamped before the event goes out.
    vitals->UpdateHealthEvent.AddListener([&](QCharacterController& v) { seen.push_back(v.CurHealth); });
    vitals->ChangeHalth(80);
    vitals->ChangeHalth(-250);
    vitals->ChangeHalth(12.5f);
    EXPECT_EQ(seen, (std::vector<float>{100, 0, 12.5f}));
    EXPECT_FALSE(vitals->isDead); // only hits and Death() kill
}

// ---------------------------------------------------------------------------------------------
// Items

struct Records {
    Records() {
        medkit.ItemType = food.ItemType = Item::ItemType::Consumables;
        medkit.consumablesType = Item::ConsumablesDB::ConsumablesType::Drug;
        medkit.ReplyHealth = 30;
        food.consumablesType = Item::ConsumablesDB::ConsumablesType::food;
        // A drug record filed under another item type is not a consumable.
        stray.ItemType = Item::ItemType::Material;
        stray.consumablesType = Item::ConsumablesDB::ConsumablesType::Drug;
        stray.ReplyHealth = 30;
        gold.ItemType = Item::ItemType::Material;
    }
    Item::DrugDB medkit, stray;
    Item::FoodDB food;
    Item::ResourceDB gold;
};

TEST_F(Vitals, OnlyDrugsAreUsedAndTheyHeal) {
    Records r;
    // Items are passed as ItemDB pointers, so UseItem has to tell a drug from the record it is
    // given. Null is refused like any non-drug. A drug heals 50 + 30 = 80, and health goes back to
    // 50 for each case.
    struct Case {
        const char* name;
        const Item::ItemDB* item;
        bool used;
        float health;
    };
    const Case cases[] = {
        {"drug", &r.medkit, true, 80},    {"food", &r.food, false, 50},
        {"material", &r.gold, false, 50}, {"drug as material", &r.stray, false, 50},
        {"nothing", nullptr, false, 50},
    };
    for (const Case& c : cases) {
        vitals->CurHealth = 50;
        EXPECT_EQ(vitals->UseItem(c.item), c.used) << c.name;
        EXPECT_EQ(vitals->CurHealth, c.health) << c.name;
    }
}

TEST_F(Vitals, DrugAtFullHealthIsUsedAndHealthStaysAtMaximum) {
    Records r;
    vitals->CurHealth = 100;
    // 130 is cut to 100, yet the result is true: it says that the drug was used, not that health
    // rose.
    EXPECT_TRUE(vitals->UseItem(&r.medkit));
    EXPECT_EQ(vitals->CurHealth, 100);
}

TEST_F(Vitals, DeadCharacterCannotUseItems) {
    Records r;
    Step(1);
    vitals->Death();
    EXPECT_FALSE(vitals->UseItem(&r.medkit));
    EXPECT_EQ(vitals->CurHealth, 0);
}

} // namespace
