#pragma once
#include "engine/core/Component.h"

class ScreenDamage;
namespace engine {
class Text;
}

namespace ScreenDamageSpace {

// Shows the overlay's value as "Health: N".
class PrintHealth : public engine::Component {
public:
    engine::Ref<ScreenDamage> script;
    engine::Ref<engine::Text> healthUIText;

protected:
    void Update() override;
};

} // namespace ScreenDamageSpace
