#pragma once
// What the game's tasks share: the agent they work on is the QAIBase of the object in "Self".
#include "engine/bt/Task.h"
#include "game/Ai/QAIBase.h"

inline Quarn::Ai::QAIBase* AgentOf(const engine::bt::SharedGameObject& self) {
    engine::GameObject* go = self.Value().Get();
    return go ? go->GetComponent<Quarn::Ai::QAIBase>() : nullptr;
}
