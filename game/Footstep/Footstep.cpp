/*
 * Turns a step message into a sound. In simple mode one sound plays at the character's position;
 * otherwise the tag of the collider in raycastHit picks the sound, using the tag names held by the
 * game's TagLayerManager. The hit has to be filled in beforehand, since nothing here casts a ray.
 */
#include "game/Footstep/Footstep.h"

#include "engine/audio/AudioManager.h"
#include "engine/physics/Collider.h"
#include "game/Manager/GameManager.h"
#include "game/Manager/TagLayerManager.h"

namespace Quarn::Footstep {

const std::string& Footstep::SoundForGround() const {
    // Static, because the function returns a reference that must outlive the call.
    static const std::string none;
    const engine::Collider* ground = raycastHit.collider.Get();
    if (!ground) return none;
    const engine::GameObject& surface = ground->gameObject();
    const auto* game = Manager::GameManager::Instance;
    if (const Manager::TagLayerManager* tags = game ? game->tagLayerManager.Get() : nullptr) {
        // Pairs of pointers avoid copying the strings; the order matters only if two tags are
        // equal, when the earlier row wins.
        const std::pair<const std::string*, const std::string*> table[] = {
            {&tags->ConcreteTag, &ConcreteFootstepSound}, {&tags->WaterTag, &WaterFootstepSound},
            {&tags->DirtTag, &DirtFootstepSound},         {&tags->MetalTag, &MetalFootstepSound},
            {&tags->RockTag, &RockFootstepSound},         {&tags->WoodTag, &WoodFootstepSound},
            {&tags->GrassTag, &GrassFootstepSound},
        };
        for (const auto& [tag, sound] : table)
            // A surface tag the scene left empty names no surface.
            if (!tag->empty() && surface.CompareTag(*tag)) return *sound;
    }
    // Reached when no configured tag matched or no tag manager exists, so plain terrain still
    // sounds like dirt.
    if (surface.CompareTag("Terrain")) return DirtFootstepSound;
    return none;
}

void Footstep::PlayFootstep() {
    auto& audio = scene().Service<engine::AudioManager>();
    if (SimpleMode) {
        audio.PlayAt(SimpleFootstepSound, transform().position(), Volume);
        return;
    }
    const std::string& sound = SoundForGround();
    if (!sound.empty()) audio.Play(sound, Volume);
}

bool Footstep::OnMessage(std::string_view name, const engine::MessageArg&) {
    if (name != "PlayFootstep") return false;
    PlayFootstep();
    return true;
}

} // namespace Quarn::Footstep
