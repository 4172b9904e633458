/*
 * Start runs after the first OnEnable, so carried_ becomes true only on a later one, and Update
 * then destroys the panel.
 */
#include "game/Ui/LoadPlane.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace Quarn::Ui {

void LoadPlane::OnEnable() {
    if (started_) carried_ = true;
}

void LoadPlane::Start() {
    engine::DontDestroyOnLoad(gameObject());
    started_ = true;
}

void LoadPlane::Update() {
    if (carried_) scene().Destroy(gameObject());
}

} // namespace Quarn::Ui
