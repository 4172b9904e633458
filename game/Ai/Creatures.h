#pragma once
// Creatures described in content (content/creatures/*.json; see the README there): each description
// becomes a template that builds the whole agent — primitive-shape model, body collider, navigation
// agent, animator, behaviour tree, name label, health bar, attack table and loot dropper.
#include "engine/assets/Json.h"
#include "engine/core/Scene.h"

#include <functional>
#include <string>

namespace Quarn::Ai {

// What agents need before any content loads: the tree tasks, the animation events that agents answer
// and the template kind "creature". Calling it again does nothing more.
void RegisterAiContent();

// Adds one template per creature, named by the description's "name". `creatures` is a folder under
// the content root (every .json file in it, in name order) or an array of files under the content
// root. Throws engine::ContentError naming the file and path of the first problem.
void LoadCreatures(engine::Scene& scene, const engine::JsonNode& creatures);

// The builder for one description: what the "creature" template kind makes of its parameters, which are
// either a whole description or { "kind": "creature", "file": "creatures/raptor.json" }.
std::function<engine::GameObject&(engine::Scene&)> MakeCreature(const engine::JsonNode& description);

} // namespace Quarn::Ai
