#pragma once
// The AI agent: every creature and companion carries one. It holds health, faction, mission and the
// current target, feeds its behaviour tree the named shared variables, strikes what it attacks (from
// the attack animation's event), takes damage, dies and hides itself. The tree makes the decisions.
//
// Shared variables written by name: "AttackLayer", "Self", "SeeRadius", "RunSpeed", "WalkSpeed",
// "RotateSpeed", "ArriveDistance", "FollowTarget", "FinalTarget", "FinalPosition", "Target",
// "FollowArriveDistance", "StartFollowDistance".
#include "engine/core/Component.h"
#include "engine/core/EventHook.h"
#include "engine/core/Layers.h"
#include "engine/core/Object.h"
#include "engine/core/Template.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/nav/NavTypes.h"
#include "engine/ui/PointerEvents.h"
#include "game/Ai/AICharacterType.h"
#include "game/Ai/AILevelDB.h"
#include "game/Ai/AIMission.h"
#include "game/Ai/AiState.h"
#include "game/Ai/AttackType.h"
#include "game/Ai/TargetCheckMode.h"
#include "game/Factions/Faction.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class Animator;
class Collider;
class NavAgent;
class Slider;
namespace bt {
class BehaviorTree;
}
} // namespace engine

namespace Quarn::Ai {

class QAIBase : public engine::Component, public engine::IPointerClickHandler {
public:
    QAIBase();
    ~QAIBase() override;

    bool ActiveAI = true;
    std::string AIname;
    std::string AIIcon; // sprite name
    AICharacterType aICharacterType = AICharacterType::Dinosaur;
    float MaxHealth = 100;
    float CurHealth = 100;
    engine::Ref<engine::Collider> collider;
    float DeadHideTime = 3;
    float WalkSpeed = 1.5f;
    float RunSpeed = 4;
    float RotateSpeed = 360;
    float Acceleration = 8;
    // Also the melee reach: a strike lands only on a target strictly nearer than this.
    float ArriveDistance = 1.5f;
    bool OpenCombatSystem = true;
    std::vector<AttackType> attackTypes;
    // How much harder a strike lands on plain armour (the vehicle the player drives) than its roll.
    float VehicleDamageScale = 1;
    std::string HitEffectPool;
    float HitEffectScale = 1;
    engine::Ref<engine::Transform> HitPoint;
    bool OpenUpLevel = false;
    int CurLevel = 1;
    int CurLevelAmount = 1;
    const AILevelDB* aILevelDB = nullptr;
    engine::LayerMask DetectionLayer;
    TargetCheckMode targetCheckMode = TargetCheckMode::Closer;
    float DetectionRadius = 10;
    AIMission aIMission = AIMission::AttackToTarget;
    engine::Ref<engine::GameObject> FinalTarget;
    engine::Vector3 FinalPosition;
    engine::Ref<engine::GameObject> FollowTarget;
    engine::Ref<engine::GameObject> CurTarget;
    std::string AttackSound;
    std::string FootstepSound;
    std::string RoarSound;
    bool OpenCombatText = true;
    engine::Vector3 NameUiOffest{0, 2.2f, 0};
    const engine::Template* NameUiPrefab = nullptr;
    engine::Color NameColor = engine::Color::White();
    const engine::Template* BloodBarPrefab = nullptr;
    engine::Vector3 BloodBarOffest{0, 2.0f, 0};
    engine::Color BloodBarEnmityColor = engine::Color::Red();
    engine::Color BloodBarCompanionColor = engine::Color::Green();
    AiState CurAiState = AiState::Idle;
    Factions::Factions CurFactions = Factions::Factions::Enemy;
    float FlameUpdate = 60;
    engine::EventHook<> DeadEvent;
    float FollowArriveDistance = 2;
    float StartFollowDistance = 5;
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::bt::BehaviorTree> behaviorTree;
    engine::Ref<engine::NavAgent> navMeshAgent;

    // Resets a pooled agent and places it; the spawners call it after taking the object from a pool.
    void InitAi(engine::Vector3 SpawnPosition);
    void SetTarget(engine::GameObject* Target, AIMission mission);
    void BeAttack(engine::GameObject* Attker, float DamageAmount);
    void ChangeHealth(float Amount);
    void Dead();
    // Starts a melee attack if the cool-down allows; the strike always goes to CurTarget.
    void Attack(engine::GameObject* Target);
    // The strike, called by an event on the attack animation.
    void AttackAnimationEvent();
    int RandomAttack();
    void PlayFootstepSound();
    void PlayRoarSound();
    // Drops the target when no navigation path leads to it.
    void CheckClearTarget();
    // Whatever this agent chased, marched on or followed as `from` it now takes as `to` (the player
    // getting into a vehicle and out of it again); the tree sees the change at once.
    void Retarget(const engine::GameObject& from, engine::GameObject& to);
    // Retarget for every active agent of the scene.
    static void RetargetAll(const engine::Scene& scene, const engine::GameObject& from, engine::GameObject& to);
    // How much farther than ArriveDistance (centre to centre) this agent reaches `target`: its reach is
    // set against bodies of its own width, so a wider body (a vehicle) is struck as soon as its side is
    // as near as the side of such a body would be.
    float ExtraReach(const engine::GameObject& target) const;
    // The horizontal radius of an object's solid body (its character capsule or capsule); 0 without one.
    static float BodyRadius(const engine::GameObject& go);
    void SwitchFaction(Factions::Factions factionType);
    void Follow();
    void DefendPosition();

    void OnPointerClick(engine::PointerEventData& e) override;
    bool OnMessage(std::string_view name, const engine::MessageArg& arg) override;

    // The index of the attack chosen for the next strike (-1: none) and when the last one started.
    int randomAttackIndex() const { return RandomAttackIndex; }
    float lastAttackTime() const { return LastAttackTime; }
    int allWeight() const { return AllWeight; }
    engine::GameObject* nameUi() const { return NameUi.Get(); }
    engine::GameObject* bloodBar() const { return BloodBar.Get(); }
    engine::Slider* bloodSlide() const;

    // Whether `target` counts as dead for a fighter: a destroyed building, a dead player or a dead agent.
    // An object that is none of these counts as alive.
    static bool IsTargetDead(const engine::GameObject& target);

    // How agents reach buildings. The building code installs both; until then no object is a building.
    struct BuildingHooks {
        // Whether the object carries a building; sets isDead when it is destroyed.
        std::function<bool(const engine::GameObject&, bool& isDead)> Find;
        std::function<void(engine::GameObject&, float damage)> DmageBuilding;
    };
    static inline BuildingHooks Buildings;
    // Called when an agent is clicked; the selection hub installs it to open or close its detail panel.
    static inline std::function<void(QAIBase&)> SwitchDetails;

    // Every agent of the scene whose object is active.
    static std::vector<engine::GameObject*> FindActiveAgents(const engine::Scene& scene);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

private:
    void FindParts();
    void PlaySound(const std::string& group);
    void WriteTreeVariables();
    void BuildUi();
    void SetBarColor(engine::Color color);
    engine::Routine DeadHide();

    float LastAttackTime = 0;
    int AllWeight = 0;
    int RandomAttackIndex = -1;
    engine::Ref<engine::GameObject> NameUi;
    engine::Ref<engine::GameObject> BloodBar;
    engine::Ref<engine::Slider> BloodSlide;
    bool BehaveTreeInited = false;
    bool InitAiUied = false;
    engine::NavPath path;
    // Every agent whose object is active, over all scenes: a change of whom the creatures chase walks
    // these rather than the scene.
    static inline std::vector<QAIBase*> live_;
    void Unlist();
    mutable float ownRadius_ = -1;
    // Where the tree keeps "Target", "FinalTarget" and "FollowTarget", for Retarget.
    int targetPlaces_[3] = {-1, -1, -1};
};

} // namespace Quarn::Ai
