/*
 * Takes a label from the pool for each call, fills in its icon and text, places it at the
 * projected world point and lets a tween raise and then hide it. The constructor and destructor
 * claim and release Instance, which ties the shared pointer to this component's lifetime.
 */
#include "game/Ui/ResourceUiManager.h"

#include "engine/core/Instance.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"
#include "game/Ui/ResourceTolipUI.h"

namespace Quarn::Ui {

ResourceUiManager::ResourceUiManager() {
    engine::ClaimInstance(Instance, this);
}

ResourceUiManager::~ResourceUiManager() {
    engine::ReleaseInstance(Instance, this);
}

void ResourceUiManager::CreateTDText(engine::Vector3 WorldPosition, const std::string& content,
                                     Manager::ResourceManager::ResourceType resourceType) {
    using Type = Manager::ResourceManager::ResourceType;
    const engine::Camera* camera = engine::Camera::Main();
    engine::ObjectPool* pool = TDText.Get();
    // Checked before Spawn, so that no label is taken when it could not be placed.
    if (!camera || !pool) return;
    engine::Vector3 screen = camera->WorldToScreenPoint(WorldPosition);

    engine::GameObject* label =
        pool->Spawn(transform().position(), engine::Quaternion::Identity(), &transform());
    if (!label) return;
    // A label without these parts still appears and rises, with whatever icon and text it already
    // has.
    if (auto* parts = label->GetComponent<ResourceTolipUI>()) {
        if (engine::Image* icon = parts->image.Get()) {
            switch (resourceType) {
            case Type::Gold:
                icon->SetSprite(GoldSprite);
                break;
            case Type::Wood:
                icon->SetSprite(WoodSprite);
                break;
            case Type::Power:
                icon->SetSprite(PowerSprite);
                break;
            case Type::Population:
                icon->SetSprite(HouseSprite);
                break;
            }
        }
        if (engine::Text* text = parts->text.Get()) text->SetText(content);
    }
    label->SetActive(true);
    engine::RectTransform* rect = label->GetComponent<engine::RectTransform>();
    if (!rect) return;
    rect->SetPosition({screen.x + Offest.x, screen.y + Offest.y});

    auto& tweens = engine::TweenManager::Of(scene());
    // A pooled label can come back with a tween from its last use, which would fight over the
    // height and hide the label too early.
    tweens.KillTweensOf(*rect);
    engine::Ref<engine::RectTransform> ref(rect);
    engine::Ref<engine::GameObject> object(label);
    // The target is fixed here from the placed height, offset included: a label at 400 rises to
    // 550. The setter rereads x, so only the height is driven.
    const float top = rect->position().y + 150;
    tweens
        .ToFloat([ref] { return ref->position().y; },
                 [ref](float y) {
                     ref->SetPosition({ref->position().x, y});
                 },
                 top, 0.9f)
        .SetTarget(*rect)
        .SetEase(engine::Ease::InCirc)
        .OnComplete([object] {
            if (engine::GameObject* go = object.Get()) go->SetActive(false);
        });
}

} // namespace Quarn::Ui
