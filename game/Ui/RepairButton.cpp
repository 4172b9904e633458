/*
 * Connects the button's click to the building's repair and to a busy look. RepairAnimation
 * disables the button, and it stays disabled until IdlerAnimation is called, which nothing in this
 * class does by itself.
 */
#include "game/Ui/RepairButton.h"

#include "engine/anim/Animator.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "game/Building/Building.h"

namespace Quarn::Ui {

void RepairButton::Awake() {
    if (!building) building = gameObject().GetComponentInParent<Building::Building>(true);
    if (engine::Button* button = GetComponent<engine::Button>())
        button->onClick.AddListener([self = engine::Ref<RepairButton>(this)] {
            if (RepairButton* b = self.Get()) b->RepairBuild();
        });
}

void RepairButton::Update() {
    if (!LookAtCamera) return;
    // Copies the camera's rotation, which keeps the button parallel to the view instead of aiming
    // it at the camera's position.
    if (const engine::Camera* camera = engine::Camera::Main())
        transform().SetRotation(camera->transform().rotation());
}

void RepairButton::RepairBuild() {
    if (Building::Building* b = building.Get()) b->RepairBuilding();
    RepairAnimation();
}

void RepairButton::RepairAnimation() {
    if (engine::Animator* a = animator.Get()) a->SetBool("Repairing", true);
    if (engine::Button* button = GetComponent<engine::Button>()) button->SetEnabled(false);
}

void RepairButton::IdlerAnimation() {
    if (engine::Animator* a = animator.Get()) a->SetBool("Repairing", false);
    if (engine::Button* button = GetComponent<engine::Button>()) button->SetEnabled(true);
}

} // namespace Quarn::Ui
