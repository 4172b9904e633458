#pragma once
// The crate panel, opened when a crate has been searched. It closes itself when its crate goes away.
#include "game/Ui/SlotParentUi.h"

namespace Quarn::Ui {

class BoxUi : public SlotParentUi {
public:
    void Open(std::vector<Item::ItemEntityPtr>& itemEntities, const std::string& ContainerName,
              Inventory::Inventory* inventory);
    void close() override;

protected:
    void Start() override;
    void Update() override;
};

} // namespace Quarn::Ui
