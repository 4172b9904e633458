#pragma once
#include "engine/core/Component.h"

#include <string>

namespace engine {
class Text;
}

namespace Quarn::Other {

// The on-screen rescue countdown. It only shows the time left: it never stops at zero and raises
// nothing, so the level's wiring decides when rescue comes.
class Countdown : public engine::Component {
public:
    float RescueTime = 0; // minutes
    float CurTime = 0;    // seconds left
    engine::Ref<engine::Text> countdownText;

    void SetRescueTime(float rescueTime);

    // "M:S" with whole minutes and seconds, no leading zeros; past zero both parts go negative.
    static std::string Format(float seconds);

protected:
    void Start() override;
    void Update() override;
};

} // namespace Quarn::Other
