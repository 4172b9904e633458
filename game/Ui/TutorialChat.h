/*
 * Holds the tutorial's pages, the index of the current one and the scene objects that display
 * them. OnMessage maps message names to the public methods and returns false for a name it does
 * not handle.
 */
#pragma once
// The tutorial dialog: pages of a title and a text, paged forward and back.
#include "engine/core/Component.h"

#include <string>
#include <vector>

namespace engine {
class Animator;
class Text;
} // namespace engine

class TutorialChat : public engine::Component {
public:
    struct TutorialChatClip {
        std::string Title;
        std::string ContentTitle;
        std::string Content;
    };

    engine::Ref<engine::Animator> BuildButtonAnimator;
    engine::Ref<engine::Text> ContentTitle;
    engine::Ref<engine::Text> Content;
    engine::Ref<engine::GameObject> tutorialChat;
    std::vector<TutorialChatClip> tutorialChatClips;
    // Zero-based. Turn keeps it within the list, and a value set from outside is clamped when the
    // page is read.
    int CurTutorialChatClip = 0;

    void OpenTutorial();
    void NextTutorialChatClip();
    void BackPreviousTutorialChatClip();
    void SwitchTutorialChatClip();

    bool OnMessage(std::string_view name, const engine::MessageArg& arg) override;

private:
    void Turn(int by);
};
