#pragma once
// A trigger sphere: its radius and the tag it reacts to. Derived classes give the contacts meaning.
#include "engine/core/Component.h"

#include <string>

namespace engine {
class SphereCollider;
}

namespace Quarn::Triger {

class Triger : public engine::Component {
public:
    float TrigerRadius = 1;
    std::string TagName = "Player";
    // The sphere; the one on this object when unset.
    engine::Ref<engine::SphereCollider> sphereCollider;

protected:
    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    // A collider with the tag entered or left.
    virtual void Entered(engine::Collider&) {}
    virtual void Left(engine::Collider&) {}
};

} // namespace Quarn::Triger
