/*
 * Claims the shared instance when the component is built and releases it on destruction.
 */
#include "game/TopDownInput/TopDownInput.h"

#include "engine/core/Instance.h"

namespace Quarn::TopDownInput {

TopDownInput::TopDownInput() {
    engine::ClaimInstance(instance, this);
}

TopDownInput::~TopDownInput() {
    engine::ReleaseInstance(instance, this);
}

} // namespace Quarn::TopDownInput
