/*
 * Logs the name of whatever enters or leaves the trigger and counts the entries that carry a
 * GatherResource. Leaving does not lower the count.
 */
#include "game/Resource/CharacterGather.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "game/Resource/GatherResource.h"

namespace Quarn::Resource {

void CharacterGather::OnTriggerEnter(engine::Collider& other) {
    engine::Log::Debug(other.gameObject().name());
    if (other.gameObject().GetComponent<GatherResource>()) {
        engine::Log::Debug("进入资源");
        // Counts entries, not distinct nodes: walking into the same one again adds another.
        ++NodesEntered;
    }
}

void CharacterGather::OnTriggerExit(engine::Collider& other) {
    engine::Log::Debug(other.gameObject().name());
    if (other.gameObject().GetComponent<GatherResource>()) engine::Log::Debug("资源");
}

} // namespace Quarn::Resource
