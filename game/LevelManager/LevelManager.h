#pragma once
#include "engine/core/Component.h"
#include "engine/core/EventHook.h"

#include <functional>
#include <string>
#include <vector>

namespace Quarn::Other {
class Countdown;
}

namespace Quarn::LevelManager {

// Frames one level: sets the rescue countdown and ends the level as won.
class LevelManager : public engine::Component {
public:
    engine::Ref<Other::Countdown> countdown;
    float RescueTime = 0; // minutes
    engine::EventHook<> SuccessEvent;
    std::string SuccessSound;

    // The objects of the scene's active AI agents. The agent code installs the finder; without one
    // the scene has no agents to stand down.
    using AgentFinder = std::function<std::vector<engine::GameObject*>(const engine::Scene&)>;
    static inline AgentFinder FindActiveAgents;

    void SetRescueTime(float rescueTime);
    void SsuccessGame();

    bool OnMessage(std::string_view name, const engine::MessageArg& arg) override;

protected:
    void Start() override;
};

} // namespace Quarn::LevelManager
