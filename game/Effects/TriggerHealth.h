#pragma once
#include "engine/core/Component.h"

class ScreenDamage;

namespace ScreenDamageSpace {

// Two buttons that move the overlay's value by 10.
class TriggerHealth : public engine::Component {
public:
    engine::Ref<ScreenDamage> script;

    void DecreaseHealth();
    void IncreaseHealth();

    bool OnMessage(std::string_view name, const engine::MessageArg& arg) override;
};

} // namespace ScreenDamageSpace
