#pragma once
// A tip image shown while anything stands in this object's trigger. Several may stand in it at once: the
// tip goes away when the last of them has left, not when the first one does.
#include "engine/core/Component.h"

namespace engine {
class Image;
}

namespace Quarn::Ui {

class TrigerTip : public engine::Component {
public:
    engine::Ref<engine::Image> UiTip;

    int inside() const { return inside_; }

protected:
    void Start() override { Show(inside_ > 0); }
    void OnTriggerEnter(engine::Collider&) override;
    void OnTriggerExit(engine::Collider&) override;

private:
    void Show(bool on);
    int inside_ = 0;
};

} // namespace Quarn::Ui
