#pragma once
// A tip image shown while anything stands in this object's trigger.
#include "engine/core/Component.h"

namespace engine {
class Image;
}

namespace Quarn::Ui {

class TrigerTip : public engine::Component {
public:
    engine::Ref<engine::Image> UiTip;

protected:
    void Start() override { Show(false); }
    void OnTriggerEnter(engine::Collider&) override { Show(true); }
    void OnTriggerExit(engine::Collider&) override { Show(false); }

private:
    void Show(bool on);
};

} // namespace Quarn::Ui
