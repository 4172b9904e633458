#pragma once
// The main menu over the game: the backpack and equipment screens with a preview of the character,
// drawn by its own camera and light.
#include "engine/core/Component.h"

namespace engine {
class Camera;
class Light;
} // namespace engine

namespace Quarn::Ui {

class BackpackPlaneUi;
class EquipmentPlaneUi;

class MainMenuUi : public engine::Component {
public:
    engine::Ref<engine::GameObject> MainPlane;
    engine::Ref<EquipmentPlaneUi> EquipmentPlane;
    engine::Ref<BackpackPlaneUi> BackpackPlane;
    engine::Ref<engine::Light> CharacterLight;
    engine::Ref<engine::Camera> CharacterCamera;

    void OpenBackpackPlane();
    void CloseMainPlane();
    void SwitchUi();

    bool OnMessage(std::string_view name, const engine::MessageArg& arg) override;

protected:
    void Start() override;
};

} // namespace Quarn::Ui
