#include "game/Ui/TrigerTip.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"

namespace Quarn::Ui {

void TrigerTip::Show(bool on) {
    if (engine::Image* tip = UiTip.Get()) tip->gameObject().SetActive(on);
}

} // namespace Quarn::Ui
