/*
 * Gives each part's image a separate material at start, so changing one image's material later
 * leaves the others as they are.
 */
#include "game/Effects/DamageIndicator.h"

#include "engine/render/Material.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"

void DamageIndicator::Start() {
    for (const Part& part : parts) {
        auto material = std::make_shared<engine::Material>();
        material->SetShader(shader);
        material->SetTexture("_DamagedTex", part.DamagedSprite ? part.DamagedSprite->name : std::string());
        if (engine::Image* target = part.Target.Get()) target->SetMaterial(material);
    }
}
