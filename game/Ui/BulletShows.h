#pragma once
#include "engine/core/Component.h"
#include "engine/ui/Image.h"

#include <vector>

namespace Quarn::Controller {
class EquipController;
}

namespace Quarn::Ui {

// The HUD row of bullet icons that mirrors the equipped gun's magazine.
class BulletShows : public engine::Component {
public:
    int CurBulletAmount = 0;
    // One icon per round, gathered from the children (inactive ones included) at start.
    std::vector<engine::Ref<engine::Image>> Bullets;
    // Whose gun the row shows.
    engine::Ref<Controller::EquipController> equipController;

    void UpdateBullet();
    void FireUpdateBullet();
    void ShowBulletAmount();
    void HideBulletAmount();

    bool OnMessage(std::string_view name, const engine::MessageArg& arg) override;

protected:
    void Start() override;

private:
    int MagazineRounds() const;
    void Gather();
};

} // namespace Quarn::Ui
