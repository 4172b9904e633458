#pragma once
// Plays a plain audio source on request from animation or UI events.
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"

class DSoundStart : public engine::Component {
public:
    engine::Ref<engine::AudioSource> audioSource;

    // From the start.
    void PlaySound();

    bool OnMessage(std::string_view name, const engine::MessageArg& arg) override;
};
