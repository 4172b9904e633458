/*
 * Draws a ground check as a coloured line, creating the line object on first need and then reusing
 * it.
 */
#include "game/Other/GroundRayLine.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/LineRenderer.h"

namespace Quarn::Other {

void ShowGroundRayLine(engine::Component& owner, engine::Ref<engine::LineRenderer>& line, bool show,
                       engine::Vector3 origin, float distance, bool hit) {
    // An empty reference means not created yet or destroyed since; both lead to a new line below.
    engine::LineRenderer* drawn = line.Get();
    if (!show) {
        if (drawn) drawn->gameObject().SetActive(false);
        return;
    }
    if (!drawn) {
        drawn = &owner.scene().CreateObject("GroundRay", &owner.transform()).AddComponent<engine::LineRenderer>();
        drawn->startWidth = drawn->endWidth = 0.03f;
        line = drawn;
    }
    drawn->gameObject().SetActive(true);
    drawn->startColor = drawn->endColor = hit ? engine::Color{0.2f, 1, 0.2f, 1} : engine::Color{1, 0.2f, 0.2f, 1};
    // The line shows the full reach of the check, even when the ground was hit sooner.
    drawn->SetPositions({origin, origin + engine::Vector3::Down() * distance});
}

} // namespace Quarn::Other
