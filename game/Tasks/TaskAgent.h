#pragma once
// What the game's tasks share: the agent they work on is the QAIBase of the object in "Self".
#include "engine/bt/Task.h"
#include "game/Ai/QAIBase.h"

// `known`: the agent a task found last time. Tasks start thousands of times a second, so it is taken again
// while it still lives on the same object: it is then still the object's first QAIBase (components are
// only ever added after it, and one destroyed before it stays destroyed).
inline Quarn::Ai::QAIBase* AgentOf(const engine::bt::SharedGameObject& self,
                                   const engine::Ref<Quarn::Ai::QAIBase>& known = {}) {
    engine::GameObject* go = self.Value().Get();
    if (!go) return nullptr;
    if (Quarn::Ai::QAIBase* k = known.Get(); k && &k->gameObject() == go && !k->IsDestroying()) return k;
    return go->GetComponent<Quarn::Ai::QAIBase>();
}
