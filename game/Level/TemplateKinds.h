#pragma once
// Kinds of template that content can describe ("kind": "effect", ...). Each kind turns its JSON
// parameters into a builder; a wrong parameter fails at load with the file and path.
#include "engine/assets/Json.h"
#include "engine/core/Template.h"

#include <functional>
#include <string>

namespace Quarn::Level {

using TemplateKind = std::function<std::function<engine::GameObject&(engine::Scene&)>(const engine::JsonNode&)>;

void RegisterTemplateKind(std::string kind, TemplateKind make);
// Adds every template of `templates` (an object of name → description) to the scene's library.
void LoadTemplates(engine::Scene& scene, const engine::JsonNode& templates);

} // namespace Quarn::Level
