/*
 * Pages through the tutorial texts and opens their dialog. The next and back calls both go through
 * Turn, which moves the index and then has SwitchTutorialChatClip write the page. OpenTutorial
 * activates the dialog and sets the animator's flag without touching the texts.
 */
#include "game/Ui/TutorialChat.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

#include <algorithm>

void TutorialChat::OpenTutorial() {
    if (engine::GameObject* dialog = tutorialChat.Get()) dialog->SetActive(true);
    if (engine::Animator* animator = BuildButtonAnimator.Get()) animator->SetBool("Open", true);
}

void TutorialChat::Turn(int by) {
    // With three pages last is 2, so going forward from 2 gives 3 and is clamped back to 2. With
    // no pages last is 0, which keeps the clamp's bounds in order.
    const int last = std::max(0, static_cast<int>(tutorialChatClips.size()) - 1);
    CurTutorialChatClip = std::clamp(CurTutorialChatClip + by, 0, last);
    SwitchTutorialChatClip();
}

void TutorialChat::NextTutorialChatClip() {
    Turn(1);
}

void TutorialChat::BackPreviousTutorialChatClip() {
    Turn(-1);
}

void TutorialChat::SwitchTutorialChatClip() {
    if (tutorialChatClips.empty()) return;
    const TutorialChatClip& page =
        tutorialChatClips[std::clamp(CurTutorialChatClip, 0, static_cast<int>(tutorialChatClips.size()) - 1)];
    if (engine::Text* t = ContentTitle.Get()) t->SetText(page.ContentTitle);
    if (engine::Text* t = Content.Get()) t->SetText(page.Content);
}

bool TutorialChat::OnMessage(std::string_view name, const engine::MessageArg&) {
    if (name == "OpenTutorial")
        OpenTutorial();
    else if (name == "NextTutorialChatClip")
        NextTutorialChatClip();
    else if (name == "BackPreviousTutorialChatClip")
        BackPreviousTutorialChatClip();
    else if (name == "SwitchTutorialChatClip")
        SwitchTutorialChatClip();
    else
        return false;
    return true;
}
