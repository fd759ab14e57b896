// WAV files (sound effects and music): decoded or refused, never a hang or a read out of bounds.
#include <span>
#include <stdexcept>

#include "engine/audio/audio_clip.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    stash::fuzz::Setup();
    try {
        auto clip = engine::AudioClip::DecodeWav(std::span(data, size), "fuzz");
        stash::fuzz::Check(clip->channels() >= 1 && clip->frequency() >= 1,
                           "a decoded clip without channels");
        // The samples convert on first use: whole frames only.
        stash::fuzz::Check(clip->data().size() % size_t(clip->channels()) == 0, "a partial sample frame");
    } catch (const std::runtime_error&) {
    }
    return 0;
}
