/*
 * Connects the zoom inputs to the world's camera rig. BuildZoom puts the pinch and key components
 * on the rig's own object, then gives two existing buttons a zoom step and a click sound. Keys and
 * buttons end in the same ZoomIn and ZoomOut calls, so the rig must exist first.
 */
#include "game/Level/ZoomBuilder.h"

#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "game/Camera/CameraManager.h"
#include "game/Camera/CameraZoom.h"
#include "game/Sound/DSoundStart.h"

namespace Quarn::Level {
namespace {

// The desktop's mouse wheel comes in as the zoom keys; each press is one step of a zoom button.
class ZoomKeys : public engine::Component {
protected:
    // Looks the rig up on each update and does nothing while there is none.
    void Update() override {
        Camera::CameraManager* rig = Camera::CameraManager::_Instance;
        if (!rig) return;
        if (engine::Input::GetKeyDown(engine::Key::ZoomIn)) rig->ZoomIn();
        if (engine::Input::GetKeyDown(engine::Key::ZoomOut)) rig->ZoomOut();
    }
};

// The lines after each Fail use the pointer just checked, so this relies on Fail not returning.
void BindButton(engine::Scene& scene, const engine::JsonNode& path, const std::string& clip,
                void (Camera::CameraManager::*zoom)()) {
    engine::GameObject* go = scene.Find(path.AsString());
    if (!go) path.Fail("no object at \"" + path.AsString() + "\"");
    auto* button = go->GetComponent<engine::Button>();
    if (!button) path.Fail("\"" + path.AsString() + "\" needs a button");
    // Captures just the method to call and finds the rig at click time, so no rig pointer can go
    // stale here.
    button->onClick.AddListener([zoom] {
        if (Camera::CameraManager* rig = Camera::CameraManager::_Instance) (rig->*zoom)();
    });
    // The button's click sound, played from the start by a UI event.
    auto& source = go->AddComponent<engine::AudioSource>();
    if (!source.SetClip(clip)) path.Fail("no sound clip \"" + clip + "\" for the button's click");
    auto& starter = go->AddComponent<DSoundStart>();
    starter.audioSource = &source;
    // The listener holds a Ref, not the bare reference, and skips the sound once Get gives null.
    engine::Ref<DSoundStart> ref(starter);
    button->onClick.AddListener([ref] {
        if (DSoundStart* s = ref.Get()) s->PlaySound();
    });
}

} // namespace

void BuildZoom(engine::Scene& scene, const engine::JsonNode& j) {
    Camera::CameraManager* rig = Camera::CameraManager::_Instance;
    // The rig is a global instance, so one belonging to another scene is refused too.
    if (!rig || &rig->scene() != &scene) j.Fail("zoom needs the world's camera");
    engine::GameObject& owner = rig->gameObject();
    auto& pinch = owner.AddComponent<Ui::CameraZoom>();
    pinch.OpenZoom = j.Bool("OpenZoom");
    owner.AddComponent<ZoomKeys>();
    const std::string clip = j.String("clickClip");
    BindButton(scene, j["zoomInButton"], clip, &Camera::CameraManager::ZoomIn);
    BindButton(scene, j["zoomOutButton"], clip, &Camera::CameraManager::ZoomOut);
}

} // namespace Quarn::Level
