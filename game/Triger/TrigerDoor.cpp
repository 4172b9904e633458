#include "game/Triger/TrigerDoor.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace Quarn::Triger {

void TrigerDoor::Entered(engine::Collider&) {
    engine::Log::Debug("进入触发器");
    if (engine::GameObject* button = EnterUi.Get()) button->SetActive(true);
    VehicleEnterEvent.Invoke(gameObject());
}

void TrigerDoor::Left(engine::Collider&) {
    if (engine::GameObject* button = EnterUi.Get()) button->SetActive(false);
    VehicleExitEvent.Invoke(gameObject());
}

} // namespace Quarn::Triger
