/*
 * Fills a card with one agent's name, icon, health and first attack, and passes the two orders on
 * to that agent. UpdateUi stores the agent in CurAibase, which the orders use later and which
 * DetailUI reads to refresh or close the card, so it must run before an order can reach anyone.
 */
#include "game/Ui/CharacterDetailUi.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/Ai/QAIBase.h"
#include "game/Ui/UiNumbers.h"

namespace Quarn::Ui {

void CharacterDetailUi::UpdateUi(Ai::QAIBase& agent) {
    CurAibase = agent;
    if (engine::Text* t = CharacterName.Get()) t->SetText(agent.AIname);
    if (engine::Image* icon = CharacterIcon.Get()) {
        // A kind without a case here would leave the previous agent's icon in place, so a new kind
        // needs its own line.
        switch (agent.aICharacterType) {
        case Ai::AICharacterType::Dinosaur: icon->SetSprite(DinosaurIcon); break;
        case Ai::AICharacterType::Human: icon->SetSprite(HumanIcon); break;
        case Ai::AICharacterType::Animal: icon->SetSprite(AnimalIcon); break;
        }
    }
    if (engine::Text* t = CharacterHealth.Get()) t->SetText(WholeNumber(agent.MaxHealth));
    if (!agent.attackTypes.empty()) {
        const Ai::AttackType& first = agent.attackTypes.front();
        if (engine::Text* t = CharacterDamage.Get())
            t->SetText(ShortFloat(first.DamageRange.x) + "—" + ShortFloat(first.DamageRange.y));
        if (engine::Text* t = CharacterAttackCd.Get()) t->SetText(ShortFloat(first.AttackCd));
    } else {
        // An agent without attacks (a peaceful animal) has nothing to show in these rows.
        if (engine::Text* t = CharacterDamage.Get()) t->SetText("0");
        if (engine::Text* t = CharacterAttackCd.Get()) t->SetText("0");
    }
    if (engine::Text* t = HealthSlideAmount.Get())
        t->SetText(WholeNumber(agent.CurHealth) + "/" + WholeNumber(agent.MaxHealth));
    // Current health over maximum, so 50 of 200 sets 0.25; a maximum of 0 gives an empty bar
    // instead of a division by zero. Setting it without notify keeps the slider's listeners out of
    // a mere display update.
    if (engine::Slider* s = HealthSlider.Get()) s->SetValueWithoutNotify(agent.MaxHealth > 0 ? agent.CurHealth / agent.MaxHealth : 0);
    if (engine::GameObject* commands = CommandGroup.Get())
        commands->SetActive(agent.CurFactions == Factions::Factions::Companion);
}

void CharacterDetailUi::FollowPlayer() {
    if (Ai::QAIBase* agent = CurAibase.Get()) agent->Follow();
}

void CharacterDetailUi::DefendPosition() {
    if (Ai::QAIBase* agent = CurAibase.Get()) agent->DefendPosition();
}

bool CharacterDetailUi::OnMessage(std::string_view name, const engine::MessageArg&) {
    if (name == "FollowPlayer")
        FollowPlayer();
    else if (name == "DefendPosition")
        DefendPosition();
    else
        return false;
    return true;
}

} // namespace Quarn::Ui
