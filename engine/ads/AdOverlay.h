#pragma once
// The built-in provider's advert on screen: a panel over the whole game while an advert plays, with its
// countdown and a close button once the advert may be closed.
#include "engine/core/Component.h"

namespace engine {
class Text;
}

namespace engine::ads {

class AdOverlay : public Component {
public:
    Ref<GameObject> panel;
    Ref<Text> countdown;
    Ref<GameObject> closeButton;

    void CloseAdvert();

protected:
    void Update() override;

private:
    int shownSeconds_ = -1;
};

} // namespace engine::ads
