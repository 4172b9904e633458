#pragma once
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"

#include <memory>
#include <vector>

namespace Quarn::Footstep {

// Footsteps of a creature that carries its own clips: each step (an animation event) plays one of them.
class FootstepAI : public engine::Component {
public:
    engine::Ref<engine::AudioSource> FootstepAudioSource;
    std::vector<std::shared_ptr<const engine::AudioClip>> Footsteps;

    // One clip chosen uniformly at random, played once on the source.
    void QPlayFootsteps();
    bool OnMessage(std::string_view name, const engine::MessageArg& arg) override;
};

} // namespace Quarn::Footstep
