#include "game/Ui/UiLookAtCamera.h"

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

namespace Quarn::Ui {

void UiLookAtCamera::LateUpdate() {
    if (engine::Camera* camera = engine::Camera::Main()) transform().LookAt(camera->transform().position());
}

} // namespace Quarn::Ui
