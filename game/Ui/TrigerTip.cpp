/*
 * Counts trigger enters and exits and switches the tip image accordingly.
 */
#include "game/Ui/TrigerTip.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"

namespace Quarn::Ui {

void TrigerTip::OnTriggerEnter(engine::Collider&) {
    ++inside_;
    Show(true);
}

void TrigerTip::OnTriggerExit(engine::Collider&) {
    // An exit with no counted enter leaves the count at zero.
    if (inside_ > 0) --inside_;
    if (inside_ == 0) Show(false);
}

void TrigerTip::Show(bool on) {
    if (engine::Image* tip = UiTip.Get()) tip->gameObject().SetActive(on);
}

} // namespace Quarn::Ui
