/*
 * Turns a "PlaySound" message into playback; the message counts as handled even without a source.
 */
#include "game/Sound/DSoundStart.h"

void DSoundStart::PlaySound() {
    if (engine::AudioSource* source = audioSource.Get()) source->Play();
}

bool DSoundStart::OnMessage(std::string_view name, const engine::MessageArg&) {
    if (name != "PlaySound") return false;
    PlaySound();
    return true;
}
