#pragma once
#include "engine/core/Object.h"
#include "engine/pool/ObjectPool.h"

namespace Quarn::Manager {

// The pool of one building kind.
struct BuildingPool {
    engine::Ref<engine::ObjectPool> objectPool;
    int ID = 0;
};

} // namespace Quarn::Manager
