/*
 * Answers the "QPlayFootsteps" message by playing one random clip; a missing source, empty list or
 * empty entry stays silent.
 */
#include "game/Ai/FootstepAI.h"

#include "engine/core/Random.h"

namespace Quarn::Footstep {

void FootstepAI::QPlayFootsteps() {
    engine::AudioSource* source = FootstepAudioSource.Get();
    if (!source || Footsteps.empty()) return;
    // The upper end is excluded: three clips give 0 to 2.
    const auto& clip =
        Footsteps[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(Footsteps.size())))];
    if (clip) source->PlayOneShot(clip);
}

bool FootstepAI::OnMessage(std::string_view name, const engine::MessageArg& /*arg*/) {
    if (name != "QPlayFootsteps") return false;
    QPlayFootsteps();
    return true;
}

} // namespace Quarn::Footstep
