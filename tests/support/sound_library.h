#pragma once
// The game's audio manager with its clip library, built in code: the sounds gameplay plays are
// short clips named after their library field ("Jump", "Push", "Hit"), counted by the null backend.
#include <string>

#include "engine/audio/audio.h"
#include "engine/audio/audio_clip.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/core/audio_manager.h"

namespace stash::testing {

inline game::AudioManager& MakeSoundLibrary() {
    auto& o = engine::GameObject::Create("AudioManager");
    o.SetActive(false);
    auto& manager = o.AddComponent<game::AudioManager>();
    auto& sounds = o.AddComponent<engine::AudioSource>();
    sounds.playOnAwake = false;
    manager.audioSourceSounds = &sounds;
    auto& library = o.AddComponent<game::SFXLibrary>();
    library.jump = engine::AudioClip::Create("Jump", 0.2f);
    library.pushClip = engine::AudioClip::Create("Push", 0.2f);
    library.hit = engine::AudioClip::Create("Hit", 0.2f);
    o.SetActive(true);
    return manager;
}

// How often the clip has started playing in the current world.
inline int SoundStarts(const std::string& clip) {
    return engine::World::Current().Get<engine::AudioSystem>().recorder()->CountStarts(clip);
}

}  // namespace stash::testing
